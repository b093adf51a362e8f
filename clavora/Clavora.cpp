#include "clavora/Clavora.h"

#include "clavora/ClavoraIds.h"
#include "clavora/ClavoraProduct.h"
#include "clavora/ClavoraTypeLibrary.h"
#include "clavora/Split.h"
#include "platform/com/Creation.h"
#include "platform/messages/Messages.h"
#include "platform/qt/MessageBridge.h"

#include <QMessageBox>
#include <QThread>

#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace qv::clavora {
namespace {

constexpr int kDefaultWidth = 622;
constexpr int kDefaultHeight = 71;
constexpr int kHimetricPerInch = 2540;
constexpr int kLargestExtent = 1000000; // ten metres, in HIMETRIC

// Keeps the object alive through a handler that sends messages: a host may
// let go of the control while it handles one.
class SelfReference {
public:
    explicit SelfReference(com::IUnknown& object) : object_(object) { object_.AddRef(); }
    ~SelfReference() { object_.Release(); }
    SelfReference(const SelfReference&) = delete;
    SelfReference& operator=(const SelfReference&) = delete;

private:
    com::IUnknown& object_;
};

// Sends (keyCode, value) to every top-level window titled "...Quavolo...",
// synchronously, one after the other. A window that goes while an earlier
// one handles its message is skipped.
void Report(int keyCode, int value) {
    QList<QPointer<QWidget>> hosts;
    for (QWidget* window : qt::TopLevelWindowsTitled(QStringLiteral("Quavolo"))) hosts.append(window);
    for (const QPointer<QWidget>& host : hosts)
        if (host) qt::SendMessage(host, msg::kPianoKey, std::uintptr_t(keyCode), value);
}

// A text argument; an empty variant reads as empty text.
com::HRESULT TextArgument(const com::Variant& v, std::string& out) {
    if (v.vt == com::VT_EMPTY) {
        out.clear();
        return com::S_OK;
    }
    return com::ToText(v, out);
}

// An extent in HIMETRIC: a number, or a whole number written in decimal.
bool ReadExtent(const com::Variant& v, int& out) {
    int value = 0;
    if (v.vt == com::VT_I4) {
        value = v.intVal;
    } else if (v.vt == com::VT_BSTR) {
        const char* end = v.text.data() + v.text.size();
        const auto [stop, error] = std::from_chars(v.text.data(), end, value);
        if (error != std::errc() || stop != end || v.text.empty()) return false;
    } else {
        return false;
    }
    if (value < 0 || value > kLargestExtent) return false;
    out = value;
    return true;
}

int HimetricToPixels(int himetric, int dotsPerInch) {
    return std::max(1, int(std::lround(double(himetric) * dotsPerInch / kHimetricPerInch)));
}

} // namespace

Clavora::Clavora(com::Module& module, com::IUnknown* outer) : DispatchObject(module, outer, ClavoraInterface()) {}

Clavora::~Clavora() = default;

com::HRESULT Clavora::QueryInterface(const com::IID& iid, void** object) {
    return ControllingQueryInterface(iid, object);
}

std::uint32_t Clavora::AddRef() { return ControllingAddRef(); }

std::uint32_t Clavora::Release() { return ControllingRelease(); }

void* Clavora::FindInterface(const com::IID& iid) {
    if (iid == com::IID_IDispatch || iid == IID_ClavoraDispatch) return static_cast<com::IDispatch*>(this);
    if (iid == com::IID_IControlWindow) return static_cast<com::IControlWindow*>(this);
    return nullptr;
}

// --- Automation ----------------------------------------------------------------

com::HRESULT Clavora::Invoke(com::DISPID id, std::uint16_t flags, com::DispParams& params, com::Variant* result) {
    com::HRESULT error = com::S_OK;
    const com::MemberInfo* member = com::ResolveInvoke(Info(), id, flags, params, &error);
    if (!member) return error;
    const bool put = member->kind == com::DISPATCH_PROPERTYPUT;
    bool value = false;
    if (put)
        if (const com::HRESULT hr = com::ToBool(params.args[0], value); com::FAILED(hr)) return hr;
    switch (member->id) {
    case DISPID_Split:
        return Split(params, result);
    case DISPID_AddStyle:
        if (put) SetAddStyle(value);
        else if (result) *result = com::Variant::Bool(AddStyle());
        return com::S_OK;
    case DISPID_IsPlay:
        if (put) hostPlaying_ = value;
        else if (result) *result = com::Variant::Bool(hostPlaying_);
        return com::S_OK;
    default:
        return com::DISP_E_MEMBERNOTFOUND;
    }
}

com::HRESULT Clavora::Split(const com::DispParams& params, com::Variant* result) const {
    std::string text, separator = " ";
    if (const com::HRESULT hr = TextArgument(params.args[0], text); com::FAILED(hr)) return hr;
    if (!params.args[1].isMissing())
        if (const com::HRESULT hr = TextArgument(params.args[1], separator); com::FAILED(hr)) return hr;
    std::vector<com::Variant> parts;
    for (std::string& part : SplitText(text, separator)) parts.push_back(com::Variant::Text(std::move(part)));
    if (result) *result = com::Variant::Array(std::move(parts));
    return com::S_OK;
}

bool Clavora::AddStyle() const { return window_ ? window_->addSelected() : addStyle_; }

void Clavora::SetAddStyle(bool add) {
    addStyle_ = add;
    if (window_) window_->selectAdd(add);
}

void Clavora::AddStyleChosen(bool add) { addStyle_ = add; }

// --- The window ------------------------------------------------------------------

com::HRESULT Clavora::CreateControlWindow(QWidget* parent, const std::string& name, int x, int y, int width,
                                          int height, int id, std::span<const com::ControlProperty> properties,
                                          QWidget** window) {
    if (!window) return com::E_POINTER;
    *window = nullptr;
    if (!parent) return com::E_INVALIDARG;
    if (window_ || parent->thread() != QThread::currentThread()) return com::E_UNEXPECTED;

    int extent[2] = {0, 0};
    for (const com::ControlProperty& property : properties) {
        const QString key = QString::fromStdString(property.name);
        const int axis = key.compare(QLatin1String("_extentx"), Qt::CaseInsensitive) == 0   ? 0
                         : key.compare(QLatin1String("_extenty"), Qt::CaseInsensitive) == 0 ? 1
                                                                                             : -1;
        if (axis >= 0 && !ReadExtent(property.value, extent[axis])) return com::E_INVALIDARG;
    }
    if (width <= 0 || height <= 0) {
        width = extent[0] > 0 ? HimetricToPixels(extent[0], parent->logicalDpiX()) : kDefaultWidth;
        height = extent[1] > 0 ? HimetricToPixels(extent[1], parent->logicalDpiY()) : kDefaultHeight;
    }

    AddRef(); // the window's reference, released when it goes
    auto* made = new ClavoraWindow(parent, *this, com::ComPtr<com::IUnknown>::Adopt(static_cast<com::IDispatch*>(this)),
                                   addStyle_);
    made->setObjectName(name.empty() ? QStringLiteral("Clavora") : QString::fromStdString(name));
    made->setProperty("controlId", id);
    made->setGeometry(x, y, width, height);
    made->show();
    window_ = made;
    *window = made;
    return com::S_OK;
}

void Clavora::WindowClosing() {
    window_ = nullptr;
    // A key held as the window goes would otherwise sound on for good.
    if (keyHeld_) EndHeldKey();
}

// --- Keys ------------------------------------------------------------------------

void Clavora::KeyDown(KeyKind kind, int index) {
    if (hostPlaying_) return;
    const SelfReference self(*static_cast<com::IDispatch*>(this));
    if (keyHeld_) EndHeldKey(); // only one note sounds at a time
    holdStep_ = 1;
    soundingKey_ = std::int16_t(SoundingKey(kind, index));
    if (!EnsureNotePlayer()) return;
    if (const com::HRESULT hr = notePlayer_->StartPlaynote(soundingKey_ * 256); com::FAILED(hr)) {
        Complain(std::string(kProductName) + ": " + sonette::kPlayNoteProgId + " did not start the note: " +
                 com::HResultText(hr));
        return;
    }
    keyHeld_ = true;
    keyCode_ = std::int16_t(KeyCode(kind, index));
    Report(keyCode_, 0);
    Report(keyCode_, holdStep_);
    // The key may have come up while a host handled the reports.
    if (keyHeld_ && window_) window_->startHoldTimer();
}

// Ends the held key whatever IsPlay says now: a key that sounded is always
// stopped when it comes up.
void Clavora::KeyUp(KeyKind, int) {
    if (keyHeld_) EndHeldKey(); // else its press was ignored or could not sound
}

void Clavora::HoldTick() {
    if (!keyHeld_) {
        if (window_) window_->stopHoldTimer();
        return;
    }
    const SelfReference self(*static_cast<com::IDispatch*>(this));
    holdStep_ = holdStep_ > 5 ? 1 : std::int16_t(holdStep_ + 1);
    Report(keyCode_, holdStep_);
}

// The timer stops first for either colour of key, so a note player that fails
// to end the note cannot leave the timer reporting.
void Clavora::EndHeldKey() {
    keyHeld_ = false;
    if (window_) window_->stopHoldTimer();
    if (const com::HRESULT hr = notePlayer_->EndPlayNote(soundingKey_ * 256); com::FAILED(hr))
        Complain(std::string(kProductName) + ": " + sonette::kPlayNoteProgId + " did not end the note: " +
                 com::HResultText(hr));
}

bool Clavora::EnsureNotePlayer() {
    if (notePlayer_) return true;
    std::string why;
    com::CLSID clsid;
    com::HRESULT hr = com::CLSIDFromProgID(sonette::kPlayNoteProgId, &clsid);
    if (com::SUCCEEDED(hr))
        hr = com::CreateInstance(clsid, nullptr, sonette::IID_IPlayNote, notePlayer_.put(), &why);
    if (com::SUCCEEDED(hr) && notePlayer_) {
        lastComplaint_.clear();
        return true;
    }
    notePlayer_.reset();
    const std::string cause = com::HResultText(hr) + (why.empty() ? "" : "; " + why);
    Complain(std::string(kProductName) + ": cannot create " + sonette::kPlayNoteProgId + ": " + cause +
             "; the piano keys stay silent");
    TellSilenceOnce(cause);
    return false;
}

// Standard error is out of sight in a desktop session: the first silent key
// of the run also says so on screen. The box does not wait for an answer, so
// the key press it comes from finishes as usual.
void Clavora::TellSilenceOnce(const std::string& cause) {
    static std::atomic<bool> told{false};
    if (told.exchange(true) || !window_) return;
    auto* box = new QMessageBox(QMessageBox::Warning, QString::fromLatin1(kProductName),
                                QStringLiteral("The piano keys cannot sound: the note player (%1) cannot be "
                                               "started.\n\n%2\n\nInstalling Quavolo again, or running "
                                               "\"quavolo-cli regsvr\" on libsonette.so, may repair its "
                                               "registration.")
                                    .arg(QString::fromLatin1(sonette::kPlayNoteProgId), QString::fromStdString(cause)),
                                QMessageBox::Ok, window_->window());
    box->setObjectName(QStringLiteral("notePlayerMissing"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void Clavora::Complain(const std::string& line) {
    if (line == lastComplaint_) return;
    lastComplaint_ = line;
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

} // namespace qv::clavora
