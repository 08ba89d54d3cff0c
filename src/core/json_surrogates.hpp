#pragma once
// JSON texts from a JavaScript page may escape lone UTF-16 surrogates ("\ud800"), which have no
// UTF-8 form. They are read as U+FFFD, as an encoder to UTF-8 would write them, so a text with one
// is still understood instead of refused as a whole.
#include <string>
#include <string_view>

namespace json {

// The text with every escaped surrogate that is not part of a pair replaced by "\ufffd".
// Everything else, pairs included, is kept byte for byte.
std::string replace_lone_surrogates(std::string_view text);

}  // namespace json
