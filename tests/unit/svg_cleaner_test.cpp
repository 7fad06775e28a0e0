/*
 * Tests the SVG cleaning that works on text. Inputs go through the library's cleaning and come out
 * either cleaned or refused. The cleaned text is then fed through the cleaner again and through
 * the active-content check to show that it is settled. Uploads are recognised as SVG by their type
 * or name. The case table covers scripts, foreignObject, event handlers under any prefix, script
 * and HTML data links in disguised spellings, and inputs built so that one removal joins the
 * pieces around it. Text that is not UTF-8, or that keeps forming new script tags, is refused.
 */
#include <gtest/gtest.h>

#include <string>

#include "media/svg_check.h"
#include "media/svg_cleaner.h"
#include "media/svg_intake.h"

namespace lumora {
namespace {

// Stands in for the cleaned text when clean_svg_for_library returns no value.
constexpr std::string_view kRefused = "<refused>";

struct Case {
  std::string_view name;
  std::string_view input;
  std::string_view cleaned;  // kRefused when the library refuses the file
};

// What the library stores for an SVG: the cleaned text, or a refusal.
std::string stored_text(std::string_view input) {
  auto cleaned = clean_svg_for_library(input);
  // An empty result is a refusal; the marker lets refusals and cleaned texts share one expectation
  // column.
  return cleaned ? *cleaned : std::string(kRefused);
}

TEST(SvgCleaner, CleansOrRefusesEachInput) {
  // Cases to read closely. A bare `on`, or a handler without `=`, takes the next token with it. A
  // tab or character references inside a scheme still count as a script link, while a blank keeps
  // the link. A `>` or handler text inside a quoted value is data. Removing one piece must not
  // join its neighbours into a new tag or attribute. Declarations that would bring in markup or
  // handlers are emptied, while the link entity's declaration stays and its use goes.
  const Case cases[] = {
      {"empty", "", ""},
      {"no markup", "plain text & more", "plain text & more"},
      {"harmless picture", R"~(<svg xmlns="http://www.w3.org/2000/svg"><rect width="1" height="2"/></svg>)~",
       R"~(<svg xmlns="http://www.w3.org/2000/svg"><rect width="1" height="2"/></svg>)~"},
      {"blank inside a quoted value", R"~(<g title="turn on lights" id="x"/>)~", R"~(<g title="turn on lights" id="x"/>)~"},
      {"script element", "<svg><script>alert(1)</script><g/></svg>", "<svg><g/></svg>"},
      {"script in capitals", "<svg><SCRIPT>alert(1)</ScRiPt><g/></svg>", "<svg><g/></svg>"},
      {"script with a longer name", "<svg><scripts>x</script>y</svg>", "<svg>y</svg>"},
      {"prefixed script", "<svg><s:script>alert(1)</s:script>ok</svg>", "<svg>ok</svg>"},
      {"script without end tag", "<svg><script>alert(1)", "<svg>"},
      {"end tag with a blank", "<svg><script>a</script >b</svg>", "<svg>"},
      {"foreignObject", "<svg><foreignObject><p>x</p></foreignObject><g/></svg>", "<svg><g/></svg>"},
      {"event handler", R"~(<svg onload="alert(1)" id="a"/>)~", R"~(<svg id="a"/>)~"},
      {"bare on takes the next token", "<svg on id=\"a\"/>", "<svg>"},
      {"handler without = takes the next token", R"~(<a onload href="#x">t</a>)~", "<a>t</a>"},
      {"handler after a slash", "<svg/onload=alert(1)>", "<svg/>"},
      {"handler after a closing quote", R"~(<g id="a"onclick="x"/>)~", R"~(<g id="a"/>)~"},
      {"prefixed handler", R"~(<g x:onclick="x" id="a"/>)~", R"~(<g id="a"/>)~"},
      {"link to a fragment stays", R"~(<use href="#a" xlink:href="#b"/>)~", R"~(<use href="#a" xlink:href="#b"/>)~"},
      {"javascript link", R"~(<a xlink:href="JavaScript:alert(1)">t</a>)~", "<a>t</a>"},
      {"javascript anywhere in the value", R"~(<a href="x javascript:y">t</a>)~", "<a>t</a>"},
      {"html data link", R"~(<a href='data:text/html,<b>'>t</a>)~", "<a>t</a>"},
      {"vbscript link", R"~(<a href="vbscript:x">t</a>)~", "<a>t</a>"},
      {"link under another prefix", R"~(<a k:href="javascript:x">t</a>)~", "<a>t</a>"},
      {"scheme with character references", R"~(<a href="&#106;ava&#x53;cript&colon;x">t</a>)~", "<a>t</a>"},
      {"scheme split by a tab", "<a href=\"java\tscript:x\">t</a>", "<a>t</a>"},
      {"scheme after leading control characters", "<a href=\" \x01javascript:x\">t</a>", "<a>t</a>"},
      {"scheme split by a blank stays", R"~(<a href="java script:x">t</a>)~", R"~(<a href="java script:x">t</a>)~"},
      {"attack: handler hidden in a value", R"~(<g id="a onx=b">" onload="alert(1)"/>)~",
       R"~(<g id="a onx=b">" onload="alert(1)"/>)~"},
      {"attack: removal joins a link", R"~(<a hr onx=""ef="javascript:alert(1)">t</a>)~", "<a>t</a>"},
      {"attack: removal joins a script", "<scr<script>x</script>ipt>alert(1)</script>", ""},
      {"attack: > inside a quoted value", R"~(<g title=">" onload="alert(1)"/>)~", R"~(<g title=">"/>)~"},
      {"attack: comment ends early in html", R"~(<!-- a=" --><svg onload="x"> " -->)~", R"~(<!-- a=" --><svg> " -->)~"},
      {"attack: raw text ends early in html", R"~(<style><g title="</style><img src=x onerror=alert(1)>"></g>)~",
       R"~(<style><g title="</style><img src=x>"></g>)~"},
      {"attack: markup entity", R"~(<!DOCTYPE svg [<!ENTITY e "&#60;script&#62;x">]><svg>&e;</svg>)~",
       "<!DOCTYPE svg []><svg>&e;</svg>"},
      {"attack: link entity", R"~(<!DOCTYPE svg [<!ENTITY j "javascript:x">]><a href="&j;">t</a>)~",
       R"~(<!DOCTYPE svg [<!ENTITY j "javascript:x">]><a>t</a>)~"},
      {"attack: default attribute", R"~(<!DOCTYPE svg [<!ATTLIST svg onload CDATA "x">]><svg/>)~",
       "<!DOCTYPE svg []><svg/>"},
      {"harmless entity stays", R"~(<!DOCTYPE svg [<!ENTITY ns "http://www.w3.org/2000/svg">]><svg xmlns="&ns;"/>)~",
       R"~(<!DOCTYPE svg [<!ENTITY ns "http://www.w3.org/2000/svg">]><svg xmlns="&ns;"/>)~"},
      {"< with no > is one tag", "<svg onload=x", "<svg"},
      {"style and animate pass", R"~(<style>a{}</style><animate attributeName="x"/>)~",
       R"~(<style>a{}</style><animate attributeName="x"/>)~"},
      {"utf-8 with a byte-order mark", "\xEF\xBB\xBF<svg/>", "\xEF\xBB\xBF<svg/>"},
      {"not utf-8", "\xFF\xFE<\0s\0", kRefused},
      {"deliberately nested", "<scr<scr<scr<scr<scr<scr<scr<scr<scr<scr<scr<scr<scr<scr<scr<scr<scr<script></script>"
                              "ipt></script>ipt></script>ipt></script>ipt></script>ipt></script>ipt></script>ipt>"
                              "</script>ipt></script>ipt></script>ipt></script>ipt></script>ipt></script>ipt>"
                              "</script>ipt></script>ipt></script>ipt>",
       kRefused},
  };
  for (const auto& c : cases) EXPECT_EQ(stored_text(c.input), c.cleaned) << c.name;
}

// A second pass over cleaned output must change nothing, and the check must find nothing in it;
// the second input hides a root tag with a handler inside a CDATA section.
TEST(SvgCleaner, CleaningIsStableAndTheCheckAcceptsTheResult) {
  const std::string_view inputs[] = {
      R"~(<svg><a xlink:href="javascript:x" onclick="y"><script>z</script></a></svg>)~",
      R"~(<svg><![CDATA[</svg><svg onload=x>]]></svg>)~",
  };
  for (auto input : inputs) {
    const std::string once = sanitize_svg(input);
    EXPECT_EQ(sanitize_svg(once), once) << input;
    EXPECT_EQ(find_active_svg_content(once), std::nullopt) << input;
  }
}

// The check answers a category, not a place. Prefixed script and lower-case foreignobject both
// count as a script element, handler names match regardless of case, and schemes are found through
// character references and newlines. Entity values are expanded before checking.
TEST(SvgCheck, FindsWhatABrowserWouldRun) {
  struct {
    std::string_view input;
    std::optional<std::string> found;
  } cases[] = {
      {"<svg><g/></svg>", std::nullopt},
      {"<svg><x:script/></svg>", "a script element"},
      {"<svg><foreignobject/></svg>", "a script element"},
      {R"~(<svg onLoad="x"/>)~", "an event-handler attribute"},
      {R"~(<svg><a href=" java&#x0A;script:x"/></svg>)~", "a script link"},
      // Only the XML reading expands entities.
      {R"~(<!DOCTYPE s [<!ENTITY j "javascript:x">]><s><a href="&j;"/></s>)~", "a script link"},
      {R"~(<!DOCTYPE s [<!ENTITY e "<script/>">]><s>&e;</s>)~", "a script element"},
  };
  for (const auto& c : cases) EXPECT_EQ(find_active_svg_content(c.input), c.found) << c.input;
}

// A matching MIME type, in any case, decides even with a PNG name, and an .svg name in any case
// decides even with a generic type; neither .svgz nor a bare `svg` name counts.
TEST(SvgIntake, RecognisesSvgByTypeOrName) {
  EXPECT_TRUE(is_svg_upload("image/SVG+xml", "a.png"));
  EXPECT_TRUE(is_svg_upload("application/octet-stream", "PICTURE.SVG"));
  EXPECT_FALSE(is_svg_upload("image/png", "a.svgz"));
  EXPECT_FALSE(is_svg_upload("image/png", "svg"));
}

}  // namespace
}  // namespace lumora
