// Parsing a large task pool file: our reader against a widely used XML
// parser on the same bytes in the same run. Prints both times and the ratio
// (the goal is at most 1.10). Build with the bench preset, which optimises
// and leaves the sanitizers out, so the two are compared fairly. The rounds
// of the two alternate, so that a busy machine slows both alike.
#include <pugixml.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "foundation/strings.h"
#include "foundation/xml/xml_document.h"

namespace {

constexpr int kObjects = 10000;
constexpr int kRounds = 25;

std::string TaskPoolText(int objects) {
    std::string text = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<TASKPOOL Name=\"bench\" Version=\"1.0\">\r\n";
    text += "  <OBJECTS>\r\n";
    char line[400];
    for (int i = 0; i < objects; ++i) {
        FormatBounded(line, sizeof line,
                      "    <CONDITION Name=\"Object %d\" Mode=\"success\" Outline=\"%d,0,%d,150\">\r\n"
                      "      <PLUGS>\r\n"
                      "        <PLUG Type=\"in\" Dir=\"west\" Pos=\"0\" Id=\"1\" Val=\"-1\"/>\r\n"
                      "        <PLUG Type=\"out\" Dir=\"east\" Pos=\"0\" Id=\"2\" Val=\"1\"/>\r\n"
                      "      </PLUGS>\r\n",
                      i, i * 200, i * 200 + 150);
        text += line;
        text += "      <ExistFile>C:\\data\\input &#x26; more\\file.txt</ExistFile>\r\n    </CONDITION>\r\n";
    }
    text += "  </OBJECTS>\r\n  <LINKS>\r\n";
    for (int i = 0; i + 1 < objects; ++i) {
        FormatBounded(line, sizeof line,
                      "    <LINK FromObject=\"Object %d\" FromPlug=\"2\" ToObject=\"Object %d\" ToPlug=\"1\" Active=\"1\"/>\r\n",
                      i, i + 1);
        text += line;
    }
    text += "  </LINKS>\r\n</TASKPOOL>\r\n";
    return text;
}

// The parse alone: each document is made before the clock starts and freed
// after it stops, for both parsers alike. Answers -1 when the parse failed.
template <class DOCUMENT, class PARSE>
double RoundSeconds(PARSE parse) {
    DOCUMENT document;
    auto start = std::chrono::steady_clock::now();
    if (!parse(document)) return -1;
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return took.count();
}

}  // namespace

int main() {
    const std::string text = TaskPoolText(kObjects);
    auto parseOurs = [&](XML_DOCUMENT& document) {
        int32_t line = 0;
        int32_t column = 0;
        return document.ParseText(text.c_str(), &line, &column) == XML_OK;
    };
    auto parseReference = [&](pugi::xml_document& document) {
        return static_cast<bool>(document.load_buffer(text.data(), text.size()));
    };
    double ours = 1e9;
    double reference = 1e9;
    for (int round = 0; round < kRounds; ++round) {
        const double oursRound = RoundSeconds<XML_DOCUMENT>(parseOurs);
        const double referenceRound = RoundSeconds<pugi::xml_document>(parseReference);
        if (oursRound < 0 || referenceRound < 0) {
            ours = reference = -1;
            break;
        }
        ours = std::min(ours, oursRound);
        reference = std::min(reference, referenceRound);
    }
    if (ours < 0 || reference < 0) {
        std::printf("a parse failed\n");
        return 1;
    }
    std::printf("task pool of %d objects, %zu bytes\n", kObjects, text.size());
    std::printf("our reader:       %8.2f ms\n", ours * 1000);
    std::printf("reference parser: %8.2f ms\n", reference * 1000);
    std::printf("ratio:            %8.2f (goal: at most 1.10)\n", ours / reference);
    return 0;
}
