#pragma once
// A dialog bar: a strip docked along an edge of the main window whose face is
// built from a dialog template (DialogTemplates.h). Component controls of the
// template are made by their class id as the bar is created; once the bar
// exists it posts itself kInitDialogBar, on which it runs its data exchange
// (binding wrapper members to their controls) and then OnInitDialogBar.

#include "platform/messages/MessageTarget.h"
#include "views/ControlSite.h"
#include "views/DialogTemplates.h"

#include <QDockWidget>

#include <map>
#include <memory>

class QMainWindow;

namespace qv {

class CDialogBarEx : public QDockWidget, public MessageTarget {
    Q_OBJECT
public:
    explicit CDialogBarEx(QWidget* parent = nullptr);
    ~CDialogBarEx() override;

    // Builds the face from the template and docks the bar in area of frame,
    // with a border along its inner edge. False, with the reason in *why, when
    // a control of the template cannot be made; the bar must then be deleted.
    bool Create(QMainWindow* frame, const DialogTemplate& dialog, Qt::DockWidgetArea area, int id,
                std::string* why = nullptr);
    int Id() const { return id_; }

    // The site of a component control of the template, by control id; null
    // for other ids.
    ControlSite* Site(int controlId) const;
    // Converts a rectangle in the template's dialog units to pixels.
    QRect MapDialogRect(const QRect& units) const;

    std::intptr_t handleMessage(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam) override;

protected:
    bool event(QEvent* event) override;
    // Binds wrapper members to the controls (members to controls only).
    virtual void DoDataExchange() {}
    virtual void OnInitDialogBar() {}

private:
    int id_ = 0;
    int baseUnitX_ = 8;
    int baseUnitY_ = 16;
    std::map<int, std::unique_ptr<ControlSite>> sites_;
};

} // namespace qv
