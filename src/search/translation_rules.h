// The rules a translation may be asked to follow beyond the plain one, each
// off unless asked for: keyswap itself keeps every byte but the replaced
// keywords, and keyswap-batch and keyswap-dict's coverage and preview take
// them as options.
#pragma once

namespace keyswap {

struct TranslationRules {
  // A replacement takes the case pattern of the occurrence it replaces.
  bool keep_case = false;
  // Text between a pair of double quotes is left as it stands.
  bool skip_quoted = false;
};

}  // namespace keyswap
