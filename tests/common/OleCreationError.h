#pragma once
// The error a late-bound object's creation raises, for tests of the class registry.
#include "platform/ole/ComObj.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

/// The EOleSysError creating the ProgID raises; fails the test when it raises none.
inline std::optional<kv::EOleSysError> OleCreationError(const std::string& progId)
{
    try {
        kv::CreateOleObject(progId);
    } catch (const kv::EOleSysError& error) {
        return error;
    }
    ADD_FAILURE() << progId << ": no error";
    return std::nullopt;
}
