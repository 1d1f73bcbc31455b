// Catalogue files built from bytes in test code.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace keyswap::testing {

// A valid catalogue holding `texts` (id -> text). Every group up to the
// highest one used is present in the group size table; groups without texts
// have size 0. Within a group the offset table runs from index 0 to the
// highest index used; unused indexes point at an empty text.
std::string catalogue_bytes(const std::map<std::uint16_t, std::string>& texts);

// The catalogue the end-to-end tests run with: short, recognisable texts.
std::string test_catalogue_bytes();

}  // namespace keyswap::testing
