/*
 * Implements the type-information lookups that dispatch objects share: finding an interface in a
 * library by IID, mapping member names to dispatch ids without regard to case, and choosing the
 * member an Invoke call targets while checking and padding its arguments. Each is a linear scan
 * over the constant spans of the type library.
 */
#include "platform/com/Dispatch.h"

#include <cctype>

namespace qv::com {
namespace {

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

} // namespace

const InterfaceInfo* FindInterface(const TypeLibraryInfo& library, const IID& iid) {
    for (const InterfaceInfo& i : library.interfaces)
        if (i.iid == iid) return &i;
    return nullptr;
}

HRESULT IdsOfNames(const InterfaceInfo& info, std::span<const std::string> names, DISPID* ids) {
    if (!ids) return E_POINTER;
    HRESULT hr = S_OK;
    // Every slot is filled even after a miss, so ids must hold names.size() entries; one unknown
    // name makes the whole result DISP_E_UNKNOWNNAME while known names keep their ids.
    for (std::size_t n = 0; n < names.size(); ++n) {
        ids[n] = DISPID_UNKNOWN;
        for (const MemberInfo& m : info.members)
            if (SameName(m.name, names[n])) {
                ids[n] = m.id;
                break;
            }
        if (ids[n] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

const MemberInfo* ResolveInvoke(const InterfaceInfo& info, DISPID id, std::uint16_t flags, DispParams& params,
                                HRESULT* error) {
    const MemberInfo* found = nullptr;
    for (const MemberInfo& m : info.members) {
        if (m.id != id) continue;
        // A property get also answers DISPATCH_METHOD; an entry with the same id but another kind,
        // such as the put half of a property, is passed over.
        const bool asGet = m.kind == DISPATCH_PROPERTYGET && (flags & (DISPATCH_PROPERTYGET | DISPATCH_METHOD));
        if ((m.kind & flags) || asGet) {
            found = &m;
            break;
        }
    }
    if (!found) {
        *error = DISP_E_MEMBERNOTFOUND;
        return nullptr;
    }
    const std::size_t given = params.args.size();
    // Example: params 3 with optional 1 accepts 2 or 3 arguments, and 2 are padded with one
    // Missing at the end; 1 or 4 give DISP_E_BADPARAMCOUNT.
    if (given > found->params || given + found->optional < found->params) {
        *error = DISP_E_BADPARAMCOUNT;
        return nullptr;
    }
    params.args.resize(found->params, Variant::Missing());
    *error = S_OK;
    return found;
}

} // namespace qv::com
