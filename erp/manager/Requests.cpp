/*
 * Checks and converts the Variants of a call, naming the bad argument by the description the
 * caller passes in. RequestTexts combines the other two readers, so one nested array or object
 * among the elements refuses the whole list.
 */
#include "erp/manager/Requests.h"

#include "platform/text/CodePage.h"

namespace kv::erp {

std::string RequestText(const Variant& value, const std::string& what)
{
    if (value.IsArray() || value.IsDispatch() || value.IsError())
        throw EBadRequest(what + " is not a text");
    return VarToStr(value);
}

std::vector<Variant> RequestArray(const Variant& value, const std::string& what)
{
    if (VarArrayDimCount(value) != 1)
        throw EBadRequest(what + " is not a one-dimensional array");
    std::vector<Variant> elements;
    for (int i = VarArrayLowBound(value, 1); i <= VarArrayHighBound(value, 1); ++i)
        elements.push_back(value[i]);
    return elements;
}

std::vector<std::string> RequestTexts(const Variant& value, const std::string& what)
{
    const std::vector<Variant> elements = RequestArray(value, what);
    const int low = VarArrayLowBound(value, 1);
    std::vector<std::string> texts;
    // The message counts as the caller's array does: with a low bound of 1, a bad second element
    // (i = 1) is "element 2".
    for (std::size_t i = 0; i < elements.size(); ++i)
        texts.push_back(RequestText(elements[i], what + " element " + std::to_string(low + static_cast<int>(i))));
    return texts;
}

Variant WideText(const std::string& utf8)
{
    return Variant(Utf8ToUtf16(utf8));
}

} // namespace kv::erp
