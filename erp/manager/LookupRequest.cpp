/*
 * Turns the caller's positional array into a TLookupRequest. The bounds are checked before
 * anything else, so the element readers index the array without checks of their own. Each reader
 * reports a value of the wrong type as EBadRequest with the element's index. Elements 8 to 13 and
 * 15 to 17 are not read, so any value in them passes.
 */
#include "erp/manager/LookupRequest.h"

#include "erp/manager/Requests.h"

namespace kv::erp {

namespace {

constexpr int LastElement = 18;

std::string ElementName(int index)
{
    return "Element " + std::to_string(index) + " of the lookup request";
}

std::string Element(const Variant& request, int index)
{
    return RequestText(request[index], ElementName(index));
}

bool BooleanElement(const Variant& request, int index)
{
    try {
        return request[index].AsBoolean();
    } catch (const EVariantError&) {
        throw EBadRequest(ElementName(index) + " is not a boolean");
    }
}

HWND HandleElement(const Variant& request, int index)
{
    try {
        return static_cast<HWND>(request[index].AsInt64());
    } catch (const EVariantError&) {
        throw EBadRequest(ElementName(index) + " is not a window handle");
    }
}

} // namespace

TLookupRequest ReadLookupRequest(const Variant& request)
{
    // The bounds are asked for only once the value is known to have one dimension. Nineteen
    // elements counted from 1 are refused too.
    if (VarArrayDimCount(request) != 1 || VarArrayLowBound(request, 1) != 0
        || VarArrayHighBound(request, 1) != LastElement)
        throw EBadRequest("The lookup request is not an array with bounds 0 to 18");
    TLookupRequest lookup;
    lookup.Table = Element(request, 0);
    lookup.Kind = Element(request, 1);
    // Empty or null leaves Arguments without entries; any other value must be an array of texts.
    if (!VarIsEmpty(request[2]) && !VarIsNull(request[2]))
        lookup.Arguments = RequestTexts(request[2], "The lookup argument array (element 2)");
    lookup.SeveralRows = BooleanElement(request, 3);
    lookup.Owner = HandleElement(request, 7);
    lookup.CurrentText = Element(request, 4);
    lookup.Company = Element(request, 5);
    lookup.Database = Element(request, 6);
    lookup.Restriction = Element(request, 14);
    lookup.User = Element(request, 18);
    return lookup;
}

} // namespace kv::erp
