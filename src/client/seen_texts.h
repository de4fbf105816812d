#pragma once

#include <string_view>
#include <unordered_set>
#include <vector>

// The texts a reader has met, by content, each to be read once. A document
// carries one or two, so a short list is searched; a long one, as a hostile
// reply may bring, is hashed. The texts must outlive the set.
class SeenTexts {
  public:
    // Whether the text is new; it is remembered either way.
    bool insert(std::string_view text);

  private:
    std::vector<std::string_view> m_listed;
    std::unordered_set<std::string_view> m_hashed;
};
