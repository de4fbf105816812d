#pragma once

#include "foundation/xml_tree.h"

#include <cstddef>
#include <vector>

// The depth below the root of each element a walk visits, in document order,
// so that a visitor that skips a leaf's inside still refuses a leaf that the
// walk would have found too deep to step into.
class WalkDepth {
  public:
    // The element's depth, the root's being 0. Only elements with children
    // are kept as the line of ancestors.
    size_t enter(XmlElement element, bool leaf) {
        const XmlElement parent = element.parent();
        while (!m_chain.empty() && m_chain.back() != parent) {
            m_chain.pop_back();
        }
        if (leaf) {
            return m_chain.size();
        }
        m_chain.push_back(element);
        return m_chain.size() - 1;
    }

    // Raises XmlParseError, as the walk would on stepping into the leaf.
    static void checkLeaf(XmlElement leaf, size_t depth) {
        if (depth >= size_t(XmlElement::kMaxDepth) && leaf.hasChildNodes()) {
            XmlElement::throwTooDeep();
        }
    }

  private:
    std::vector<XmlElement> m_chain;
};
