#pragma once
// Late-bound calls: members named by dispatch ids, arguments and results as
// Variants, and the type information that describes them.

#include "platform/com/Unknown.h"
#include "platform/com/Variant.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv::com {

using DISPID = std::int32_t;

// What Invoke is asked to do; a member's kind in its type information.
inline constexpr std::uint16_t DISPATCH_METHOD = 1;
inline constexpr std::uint16_t DISPATCH_PROPERTYGET = 2;
inline constexpr std::uint16_t DISPATCH_PROPERTYPUT = 4;

// One member of an interface as its type library describes it. A property that
// can be read and written has one entry for each.
struct MemberInfo {
    std::string_view name;
    DISPID id = 0;
    std::uint16_t kind = DISPATCH_METHOD;
    // Arguments the call takes, the last `optional` of them optional. A put
    // takes exactly one, the new value.
    std::uint16_t params = 0;
    std::uint16_t optional = 0;
};

struct InterfaceInfo {
    std::string_view name;
    IID iid;
    std::string_view help;
    std::span<const MemberInfo> members;
};

struct ClassInfo {
    std::string_view name;
    CLSID clsid;
    std::string_view help;
    IID defaultInterface;
};

// A component's type library: what it registers and what its objects'
// IDispatch answers from.
struct TypeLibraryInfo {
    std::string_view name;
    GUID libid;
    std::uint16_t major = 1;
    std::uint16_t minor = 0;
    std::string_view help;
    std::span<const InterfaceInfo> interfaces;
    std::span<const ClassInfo> classes;
};

// Arguments in the order the member declares them (not reversed, as the
// platform's own dispatch passes them). Arguments declared by reference are
// passed by value here: no member changes its caller's variables.
struct DispParams {
    std::vector<Variant> args;
};

class IDispatch : public IUnknown {
public:
    // 1 when the object has type information, else 0.
    virtual HRESULT GetTypeInfoCount(std::uint32_t* count) = 0;
    // The one interface description (index 0); TYPE_E_ELEMENTNOTFOUND otherwise.
    virtual HRESULT GetTypeInfo(std::uint32_t index, const InterfaceInfo** info) = 0;
    // Names are matched without regard to case. Unknown names give
    // DISP_E_UNKNOWNNAME and the id -1 (DISPID_UNKNOWN) in their slot.
    virtual HRESULT GetIDsOfNames(std::span<const std::string> names, DISPID* ids) = 0;
    // result may be null when the caller does not want one. Errors:
    // DISP_E_MEMBERNOTFOUND (no member of that id and kind),
    // DISP_E_BADPARAMCOUNT, DISP_E_TYPEMISMATCH.
    virtual HRESULT Invoke(DISPID id, std::uint16_t flags, DispParams& params, Variant* result) = 0;

protected:
    ~IDispatch() = default;
};

inline constexpr DISPID DISPID_UNKNOWN = -1;

// The shared half of every IDispatch built on type information: the lookups
// and the checks that do not depend on what the member does.
const InterfaceInfo* FindInterface(const TypeLibraryInfo& library, const IID& iid);
HRESULT IdsOfNames(const InterfaceInfo& info, std::span<const std::string> names, DISPID* ids);
// The member Invoke should run, after checking the argument count (missing
// optional arguments are filled in as Variant::Missing()); null with *error set
// otherwise. A property get may also be asked with DISPATCH_METHOD, as
// automation clients do.
const MemberInfo* ResolveInvoke(const InterfaceInfo& info, DISPID id, std::uint16_t flags, DispParams& params,
                                HRESULT* error);

} // namespace qv::com
