/*
 * Writes a property bag as an indented text listing, one line per property, and then does the same
 * for each child one level deeper. A single writer is passed down the recursion, so the whole tree
 * goes to the same stream or to the trace output. Everything is read through the bag interface, by
 * index first and then by the identifier found there.
 */
#include <cstdio>
#include <string>

#include "properties/PropertyBag.h"
#include "platform/Trace.h"
#include "platform/VornString.h"

namespace VornPropertyBag {
namespace {

// Collects text and hands it to the stream, or to the trace output when there is none.
class CDumpWriter {
public:
    explicit CDumpWriter(std::FILE* stream) : m_stream(stream) {}

    void Write(const std::string& text) {
        if (m_stream) {
            std::fwrite(text.data(), 1, text.size(), m_stream);
        } else {
            // The text goes in as an argument, not as the format, because names and values may
            // contain percent signs.
            VornPlatform::Trace("%s", text.c_str());
        }
    }

private:
    std::FILE* m_stream;
};

// The words are padded to ten characters to keep the columns straight; a value outside the
// enumeration gives UNKNOWN.
const char* StateWord(PropertyState state) {
    switch (state) {
        case PropertyState::UNDEFINED:
            return "UNDEFINED ";
        case PropertyState::UNUSED:
            return "UNUSED    ";
        case PropertyState::SET:
            return "SET       ";
        case PropertyState::DEFAULT:
            return "DEFAULT   ";
    }
    return "UNKNOWN   ";
}

const char* KindWord(PropertyKind kind) {
    switch (kind) {
        case PropertyKind::UNDEFINED:
            return "UNDEFINED  ";
        case PropertyKind::SIMPLE:
            return "SIMPLE     ";
        case PropertyKind::SELECTABLE:
            return "SELECTABLE ";
        case PropertyKind::CONSTANT:
            return "CONSTANT   ";
    }
    return "";
}

void Dump(CDumpWriter& out, IVornPropertyBag* bag, int32_t level) {
    if (!bag) {
        out.Write("invalid argument \n");
        return;
    }
    if (level == 0) {
        out.Write(
            "-----------------------------------\n"
            "---- P R O P E R T Y --- B A G ----\n"
            "-----------------------------------\n");
    }
    // Level 0 indents by 2 blanks, level 1 by 6 and level 19 by 78; from level 20 on, and for
    // negative levels, there is no indent.
    const std::string indent = level >= 0 && level < 20 ? std::string(2 + 4 * static_cast<size_t>(level), ' ') : "";
    out.Write(indent + "[BAG level: " + std::to_string(level) +
              ", # elements : " + std::to_string(bag->GetPropertyCount()) + " ]\n");

    for (int32_t i = 0; i < bag->GetPropertyCount(); ++i) {
        GUID type;
        // Also primes the lookup cache of CPropertyBag, so the queries by type below need no scan.
        bag->GetPropertyId(&type, i);
        const PropertyState state = bag->GetPropertyState(type);
        if (state == PropertyState::UNUSED) continue;
        const VornChar* name = bag->GetPropertyName(type);
        // Names line up in a 25-character column; longer names get no padding.
        const size_t length = VornPlatform::StringLength(name);
        std::string line = indent + "  +- " + VornPlatform::ToUtf8(name);
        // The length counts UTF-16 units, not UTF-8 bytes, so accented letters do not shift the
        // column: a name of 10 units gets 15 blanks.
        if (length < 25) line.append(25 - length, ' ');
        line += "| ";
        line += StateWord(state);
        line += " | ";
        line += KindWord(bag->GetPropertyKind(type));
        line += "|\t" + std::to_string(bag->GetElementCount(type));
        // The elements of a list are not written, only their count in the column before.
        if (bag->IsPropertyList(type)) {
            line += "\t <List>\n";
        } else {
            line += "\t{" + VornPlatform::ToUtf8(bag->GetPropertyValueText(type)) + "}\n";
        }
        out.Write(line);
    }

    // Stops at the largest value, as adding one there would overflow a signed integer.
    const int32_t childLevel = level < 0x7FFFFFFF ? level + 1 : level;
    for (int32_t i = 0; i < bag->GetChildCount(); ++i) {
        IVornPropertyBag* child = bag->GetChild(i);
        if (child) Dump(out, child, childLevel);
    }
}

}  // namespace

void DumpPropertyBag(std::FILE* stream, IVornPropertyBag* bag, int32_t level) {
    CDumpWriter out(stream);
    Dump(out, bag, level);
}

}  // namespace VornPropertyBag
