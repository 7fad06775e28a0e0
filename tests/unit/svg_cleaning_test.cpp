/*
 * Tests the library's SVG cleaning in three stages. A text pass first strips active markup by
 * rewriting the text and reports when it cannot settle. clean_svg then reads the result as XML
 * against an allow list and returns either the text to store or a refusal reason.
 * find_svg_reading_problem finally checks stored text both as XML and as a page's HTML reading
 * would see it inline. Benign editor drawings and a large generated file must come through byte
 * for byte. Cleaned output must be a fixed point that passes the final check, and entity expansion
 * must stay bounded.
 */
#include <gtest/gtest.h>

#include <string>

#include "media/media_intake.h"
#include "media/svg_cleaning.h"
#include "media/svg_html_reading.h"
#include "media/svg_text_pass.h"

namespace lumora {
namespace {

// Stands in for the text when svg_text_pass returns no value.
constexpr std::string_view kUnsettled = "<unsettled>";

struct Case {
  std::string_view name;
  std::string_view input;
  std::string_view cleaned;  // kUnsettled when the pass does not settle
};

// The text pass alone, the first step of the library's cleaning.
std::string text_pass(std::string_view input) {
  auto cleaned = svg_text_pass(input);
  // An empty result means that the pass did not settle; the marker makes that outcome comparable
  // with the cleaned texts.
  return cleaned ? *cleaned : std::string(kUnsettled);
}

// The text pass alone gives these results, including the non-UTF-8 check being absent: it only
// rewrites, so every input here except the deeply nested one comes back as text. In that one, each
// removed script joins the surrounding `<scr` and `ipt>` into a new script tag, level after level,
// and the pass gives up.
TEST(SvgTextPass, CleansEachInput) {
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
      {"deliberately nested", "<scr<scr<scr<scr<scr<scr<scr<scr<scr<scr<scr<scr<scr<scr<scr<scr<scr<script></script>"
                              "ipt></script>ipt></script>ipt></script>ipt></script>ipt></script>ipt></script>ipt>"
                              "</script>ipt></script>ipt></script>ipt></script>ipt></script>ipt></script>ipt>"
                              "</script>ipt></script>ipt></script>ipt>",
       kUnsettled},
  };
  for (const auto& c : cases) EXPECT_EQ(text_pass(c.input), c.cleaned) << c.name;
}

// The library's cleaning of whole files: the text to store, or the refusal.
#define SVG_NS "xmlns=\"http://www.w3.org/2000/svg\""
// Namespace declarations for the default SVG namespace and the xlink prefix, spliced into the case
// texts by string-literal concatenation.
#define XLINK_NS "xmlns:xlink=\"http://www.w3.org/1999/xlink\""

std::string stored_or_refusal(std::string_view input) {
  SvgCleaning cleaning = clean_svg(input);
  // Folds both outcomes into one string: the stored text, or `refused: ` followed by the reason,
  // so that expected refusals can be written with refused().
  return cleaning.text ? *cleaning.text : "refused: " + cleaning.refusal;
}

// Expected text of a refusal with the given reason.
std::string refused(std::string_view why) { return "refused: " + std::string(why); }

// kSvgStillActive is a message template with one `{}` slot; the finding is put into it, as in
// still_active("an element outside SVG when shown inline").
std::string still_active(std::string_view what) {
  std::string text(kSvgStillActive);
  // The template must contain `{}`: find returns npos otherwise, and replace then throws
  // std::out_of_range.
  return refused(text.replace(text.find("{}"), 2, what));
}

// Benign drawings as editors write them: stored byte for byte.
constexpr std::string_view kInkscapeDrawing = R"~(<?xml version="1.0" encoding="UTF-8" standalone="no"?>
<!-- Created with Inkscape (http://www.inkscape.org/) -->
<svg width="210mm" height="297mm" viewBox="0 0 210 297" version="1.1" id="svg8"
   inkscape:version="1.0 (4035a4fb49, 2020-05-01)" sodipodi:docname="drawing.svg"
   xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape"
   xmlns:sodipodi="http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd"
   xmlns:xlink="http://www.w3.org/1999/xlink" xmlns="http://www.w3.org/2000/svg" xmlns:svg="http://www.w3.org/2000/svg"
   xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#" xmlns:cc="http://creativecommons.org/ns#"
   xmlns:dc="http://purl.org/dc/elements/1.1/">
  <defs id="defs2">
    <linearGradient inkscape:collect="always" id="linearGradient1">
      <stop style="stop-color:#ff0000;stop-opacity:1" offset="0" id="stop1"/>
      <stop style="stop-color:#0000ff;stop-opacity:0" offset="1" id="stop2"/>
    </linearGradient>
    <radialGradient xlink:href="#linearGradient1" id="radial1" cx="50" cy="50" r="40"
       gradientUnits="userSpaceOnUse" gradientTransform="matrix(1,0,0,0.5,0,25)"/>
    <filter id="blur" x="-0.1" y="-0.1" width="1.2" height="1.2"><feGaussianBlur stdDeviation="2"/></filter>
    <clipPath id="clip"><rect width="100" height="100"/></clipPath>
  </defs>
  <sodipodi:namedview id="base" pagecolor="#ffffff" inkscape:zoom="0.35" inkscape:current-layer="layer1">
    <inkscape:grid type="xygrid" id="grid1"/>
  </sodipodi:namedview>
  <metadata id="metadata5">
    <rdf:RDF>
      <cc:Work rdf:about="">
        <dc:format>image/svg+xml</dc:format>
        <dc:type rdf:resource="http://purl.org/dc/dcmitype/StillImage"/>
        <dc:title>Drawing &amp; more</dc:title>
      </cc:Work>
    </rdf:RDF>
  </metadata>
  <style type="text/css"><![CDATA[ .shape > path { fill: url(#radial1); stroke: #000 } ]]></style>
  <g inkscape:label="Layer 1" inkscape:groupmode="layer" id="layer1" clip-path="url(#clip)">
    <path d="M 10,10 H 90 V 90 Z" style="fill:url(#linearGradient1);filter:url(#blur)" id="path1"
       sodipodi:nodetypes="cccc" inkscape:connector-curvature="0"/>
    <use xlink:href="#path1" href="#path1" transform="translate(20,0)" id="use1"/>
    <text xml:space="preserve" x="20" y="50" style="font-size:10px;font-family:sans-serif" id="text1"><tspan
       sodipodi:role="line" id="tspan1" x="20" y="50">Hello, world &lt;3</tspan></text>
    <a href="https://example.org/" target="_blank"><title>a link</title><circle r="5" cx="5" cy="5" data-name="dot"
       aria-label="dot"/></a>
    <image width="4" height="4" href="data:image/png;base64,iVBORw0KGgo="/>
    <animate attributeName="opacity" from="0" to="1" dur="2s" fill="freeze"/>
    <desc>notes with &lt;angle brackets&gt; kept as text</desc>
  </g>
</svg>
)~";

// A drawing that declares its namespace URIs as internal DTD entities and uses them in xmlns
// attributes; the DOCTYPE and the entity references must survive unchanged.
constexpr std::string_view kIllustratorEntities = R"~(<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE svg PUBLIC "-//W3C//DTD SVG 1.1//EN" "http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd" [
	<!ENTITY ns_svg "http://www.w3.org/2000/svg">
	<!ENTITY ns_xlink "http://www.w3.org/1999/xlink">
	<!ENTITY ns_ai "http://ns.adobe.com/AdobeIllustrator/10.0/">
]>
<svg version="1.1" xmlns="&ns_svg;" xmlns:xlink="&ns_xlink;" xmlns:i="&ns_ai;" i:viewOrigin="0 0" x="0px" y="0px"
	 width="20px" height="20px" viewBox="0 0 20 20" xml:space="preserve">
<rect fill="#FF0000" width="20" height="20" i:knockout="Off"/>
</svg>
)~";

// Three inputs are stored unchanged. The first is the editor drawing with metadata namespaces,
// gradients, a CDATA style sheet, fragment and web links, a PNG data image and animation. The
// second is the entity drawing, and the third a generated file of over 2 MiB.
TEST(SvgLibraryCleaning, BenignDrawingsAreStoredByteForByte) {
  // The root declares both namespaces and a gradient, so every repeated path has a fragment to
  // fill from and every use has a target.
  std::string large(R"~(<svg )~" SVG_NS " " XLINK_NS R"~(><defs><linearGradient id="g"><stop offset="0"/></linearGradient></defs>)~");
  // 2u << 20 is 2 MiB. Whole repeats are appended until the text reaches it, so size alone must
  // make the cleaner neither refuse nor rewrite.
  while (large.size() < (2u << 20))
    large += R"~(<path d="M10 10 L20 20 C 30 30, 40 40, 50 50" fill="url(#g)" stroke-width="2"/><use href="#g"/>)~"
             "\n<text x=\"1\">Label &amp; more</text>\n";
  large += "</svg>\n";
  for (std::string_view input : {kInkscapeDrawing, kIllustratorEntities, std::string_view(large)})
    EXPECT_EQ(stored_or_refusal(input), input) << input.substr(0, 200);
}

// Something outside the allow list is removed while the rest is kept. animate and set go when they
// target href or xlink:href, carry a script link in any value, or animate attributeName.
// Animations aimed at another element's link go too, while a plain fill animation stays. Elements
// in the XHTML namespace go with their content. An editor's own-namespace element stays with its
// own attributes but loses src. An unprefixed element in another namespace goes even when named
// animate.
TEST(SvgLibraryCleaning, KeepsOnlyWhatTheAllowListAllows) {
  // Markup that a page would take out of SVG goes whole: elements inside desc, HTML elements such
  // as p and form, comments and processing instructions. An entity that a page would not know is
  // expanded into the attribute, and its DOCTYPE is dropped. Links stay only as fragments, web
  // addresses and mailto, and not when a script scheme is hidden in the query. use may point only
  // into the document. Data URLs survive only on image elements and only for raster types, so
  // data:image/svg+xml goes everywhere. xml:base and refresh meta elements go.
  const struct {
    std::string_view name;
    std::string_view input;
    std::string cleaned;  // or the refusal
  } cases[] = {
      // Today's text pass, and the tree after it.
      {"empty", "", ""},
      {"script without namespace", "<svg><script>x</script><g onclick=\"y\"/></svg>", "<svg><g/></svg>"},
      {"utf-8 with a byte-order mark", "\xEF\xBB\xBF<svg/>", "\xEF\xBB\xBF<svg/>"},
      // Animation of a link.
      {"animate a link", "<svg " SVG_NS "><a><animate attributeName=\"href\" values=\"javascript:alert(1)\"/>"
                         "<text>t</text></a></svg>",
       "<svg " SVG_NS "><a><text>t</text></a></svg>"},
      {"set an xlink link", "<svg " SVG_NS " " XLINK_NS "><a><set attributeName=\"xlink:href\" to=\"javascript:x\"/>"
                            "</a></svg>",
       "<svg " SVG_NS " " XLINK_NS "><a/></svg>"},
      {"animation aimed at another link", "<svg " SVG_NS "><a id=\"t\"/><animate href=\"#t\" attributeName=\"href\" "
                                          "from=\"#a\" to=\"javascript:x\"/></svg>",
       "<svg " SVG_NS "><a id=\"t\"/></svg>"},
      {"animated value carrying a link", "<svg " SVG_NS "><animate attributeName=\"fill\" values=\"url(javascript:x)\"/>"
                                         "<animate attributeName=\"fill\" from=\"red\" to=\"blue\"/></svg>",
       "<svg " SVG_NS "><animate attributeName=\"fill\" from=\"red\" to=\"blue\"/></svg>"},
      {"animation of an animation", "<svg " SVG_NS "><animate attributeName=\"attributeName\" to=\"href\"/></svg>",
       "<svg " SVG_NS "/>"},
      // Elements of another namespace.
      {"xhtml elements", "<svg " SVG_NS "><h:iframe xmlns:h=\"http://www.w3.org/1999/xhtml\" src=\"javascript:x\"/>"
                         "<iframe xmlns=\"http://www.w3.org/1999/xhtml\" srcdoc=\"&lt;script&gt;x&lt;/script&gt;\"/>"
                         "<h:form xmlns:h=\"http://www.w3.org/1999/xhtml\" action=\"javascript:x\"><h:input type=\"submit\"/>"
                         "</h:form><object xmlns=\"http://www.w3.org/1999/xhtml\" data=\"x.html\"/><rect/></svg>",
       "<svg " SVG_NS "><rect/></svg>"},
      {"editor's element", "<svg " SVG_NS " xmlns:e=\"urn:x\"><e:view src=\"javascript:x\" units=\"mm\" e:k=\"1\"/></svg>",
       "<svg " SVG_NS " xmlns:e=\"urn:x\"><e:view units=\"mm\" e:k=\"1\"/></svg>"},
      {"unprefixed element of a metadata namespace",
       "<svg " SVG_NS "><animate xmlns=\"urn:x\" attributeName=\"href\" values=\"javascript:x\"/></svg>",
       "<svg " SVG_NS "/>"},
      // Markup that a page takes out of SVG.
      {"element inside desc", "<svg><desc>d<iframe src=\"javascript:x\"/></desc></svg>", "<svg><desc>d</desc></svg>"},
      {"html elements", "<svg><p><iframe srcdoc=\"&lt;img src=x onerror=alert(1)&gt;\"/></p>"
                        "<form><button formaction=\"javascript:alert(1)\"/></form></svg>",
       "<svg/>"},
      {"comment that a page ends early", "<svg><!--><img src=x onerror=alert(1)>--></svg>", "<svg/>"},
      {"processing instruction", "<?xml-stylesheet href=\"x.xsl\"?><svg><?x ><img src=x onerror=alert(1)>?></svg>",
       "<svg/>"},
      {"entity a page does not know", "<!DOCTYPE svg [<!ENTITY a \"#\">]><svg " SVG_NS "><a href=\"&a;x\"/></svg>",
       "<svg " SVG_NS "><a href=\"#x\"/></svg>"},
      // URL attributes and data URLs.
      {"url attributes other than href", "<svg " SVG_NS "><image src=\"javascript:x\" data=\"x\" action=\"x\" "
                                         "formaction=\"x\" width=\"1\"/></svg>",
       "<svg " SVG_NS "><image width=\"1\"/></svg>"},
      {"data urls other than images", "<svg " SVG_NS "><a href=\"data:application/xhtml+xml,x\"/>"
                                      "<a href=\"data:image/svg+xml,x\"/><a href=\"data:text/xml,x\"/>"
                                      "<a href=\"data: text/html,x\"/><a href=\"data:image/png,x\"/>"
                                      "<image href=\"data:image/svg+xml;base64,x\"/><image href=\"DATA:image/GIF;base64,x\"/></svg>",
       "<svg " SVG_NS "><a/><a/><a/><a/><a/><image/><image href=\"DATA:image/GIF;base64,x\"/></svg>"},
      {"links other than fragments and web addresses", "<svg " SVG_NS "><a href=\"file:///etc/passwd\"/>"
                                                      "<a href=\"x.html\"/><a href=\" mailto:a@b\"/></svg>",
       "<svg " SVG_NS "><a/><a/><a href=\" mailto:a@b\"/></svg>"},
      {"script scheme inside a link", "<svg " SVG_NS "><a href=\"https://x/?q=javascript&#58;1\"/><p/></svg>",
       "<svg " SVG_NS "><a/></svg>"},
      {"use of another document", "<svg " SVG_NS "><use href=\"https://x/y.svg#a\"/><use href=\"#a\"/></svg>",
       "<svg " SVG_NS "><use href=\"#a\"/></svg>"},
      {"refresh", "<svg " SVG_NS "><meta http-equiv=\"refresh\" content=\"0;url=javascript:x\"/></svg>",
       "<svg " SVG_NS "/>"},
      {"base for links", "<svg " SVG_NS " xml:base=\"javascript:x//\"><a href=\"#a\"/></svg>",
       "<svg " SVG_NS "><a href=\"#a\"/></svg>"},
      // CSS.
      {"style sheets", "<svg " SVG_NS "><style>@import url(https://x/y.css);</style>"
                       "<style>rect { fill: url(#g) }</style><style>a{b:\\75 rl(https://x)}</style></svg>",
       "<svg " SVG_NS "><style>rect { fill: url(#g) }</style></svg>"},
      {"style attributes", "<svg " SVG_NS "><rect style=\"fill:url(https://x/y)\"/><rect style=\"fill:url('#g')\"/>"
                           "<rect style=\"x:expression(alert(1))\"/><rect style=\"behavior : url(#x)\"/>"
                           "<rect fill=\"url(data:image/svg+xml,x)\"/></svg>",
       "<svg " SVG_NS "><rect/><rect style=\"fill:url('#g')\"/><rect/><rect/><rect/></svg>"},
      // Handlers under any prefix, declarations and encodings.
      {"handler of a metadata namespace", "<svg " SVG_NS " xmlns:x=\"urn:x\"><rect x:onclick=\"y\" x:k=\"1\"/></svg>",
       "<svg " SVG_NS " xmlns:x=\"urn:x\"><rect x:k=\"1\"/></svg>"},
      {"xlink prefix bound elsewhere", "<svg " SVG_NS " xmlns:xlink=\"urn:x\"><a xlink:href=\"javascript:x\"/></svg>",
       "<svg " SVG_NS " xmlns:xlink=\"urn:x\"><a/></svg>"},
      {"markup entity", "<!DOCTYPE svg [<!ENTITY e \"&#60;script&#62;alert(1)&#60;/script&#62;\">]><svg>&e;</svg>",
       "<svg/>"},
      {"attribute list", "<!DOCTYPE svg [<!ATTLIST svg onload CDATA \"alert(1)\">]><svg " SVG_NS "/>",
       "<!DOCTYPE svg []><svg " SVG_NS "/>"},
      {"declaration other than a plain entity", "<!DOCTYPE svg [<!ELEMENT svg ANY>]><svg " SVG_NS "/>",
       "<svg " SVG_NS "/>"},
      {"other encoding declared", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><svg " SVG_NS "/>", "<svg " SVG_NS "/>"},
      {"escaping when written out", "<svg " SVG_NS "><text title=\"a&quot;b&#10;\">x &lt; y &amp;&gt;<![CDATA[<z>]]>"
                                    "</text><script/></svg>",
       "<svg " SVG_NS "><text>x &lt; y &amp;&gt;&lt;z&gt;</text></svg>"},
      // Refusals.
      {"not utf-8", "\xFF\xFE<\0s\0", refused(kSvgNotReadable)},
      {"not xml", "plain text & more", refused(kSvgNotXml)},
      {"no end tag", "<svg onload=x", refused(kSvgNotXml)},
      {"markup after the drawing", "<svg></svg><iframe src=\"javascript:x\"/>", refused(kSvgNotXml)},
      {"no drawing", "<html xmlns=\"http://www.w3.org/1999/xhtml\"><body/></html>", refused(kSvgNothingToShow)},
      {"svg under a prefix", "<s:svg xmlns:s=\"http://www.w3.org/2000/svg\"><s:rect/></s:svg>",
       refused(kSvgNothingToShow)},
      {"no svg root", "<g " SVG_NS "/>", still_active("an element outside SVG when shown inline")},
  };
  // Style sheets lose @import and escaped url spellings and keep fragment urls. Style attributes
  // lose outside urls, expression and behavior. Handlers go under any prefix, and xlink:href is
  // judged even when the prefix is bound to another namespace. Entities carrying markup drop the
  // DOCTYPE, an ATTLIST empties it, an ELEMENT declaration drops it, and an encoding declaration
  // other than UTF-8 is removed. Written text escapes `<` and `&`, and CDATA becomes escaped text.
  // Refusals come for text that is not UTF-8, is not well-formed XML, has no svg root in the SVG
  // namespace, or has a non-svg root.
  for (const auto& c : cases) EXPECT_EQ(stored_or_refusal(c.input), c.cleaned) << c.name;
}

// laughs declares twelve entities, each above the first made of ten references to the one below,
// so &a11; would expand to 10^11 copies of `ha`. wide repeats one 4000-byte entity 2000 times,
// 8,000,000 bytes expanded. Either may be refused, but stored text must stay under four times the
// input plus 1 MiB.
TEST(SvgLibraryCleaning, EntitiesNeverGrowWithoutBound) {
  std::string laughs = "<!DOCTYPE svg [<!ENTITY a0 \"ha\">";
  for (int k = 1; k < 12; ++k)
    laughs += "<!ENTITY a" + std::to_string(k) + " \"" + [&] {
      std::string refs;
      for (int r = 0; r < 10; ++r) refs += "&a" + std::to_string(k - 1) + ";";
      return refs;
    }() + "\">";
  laughs += "]><svg><text>&a11;</text></svg>";
  const std::string wide = "<!DOCTYPE svg [<!ENTITY w \"" + std::string(4000, 'w') + "\">]><svg><text>" +
                           [] {
                             std::string refs;
                             for (int r = 0; r < 2000; ++r) refs += "&w;";
                             return refs;
                           }() +
                           "</text></svg>";
  // An absent text is a refusal and passes; only stored text is measured.
  for (const std::string& input : {laughs, wide}) {
    const auto stored = clean_svg(input).text;
    if (stored) EXPECT_LT(stored->size(), 4u * input.size() + (1u << 20));
  }
  // The parser expands these itself, on every use: past the lookup budget it gives up.
  std::string in_attribute = laughs;
  // Moves the reference from element content into an attribute of the root, replacing the five
  // characters `<svg>`.
  in_attribute.replace(in_attribute.find("<svg>"), 5, "<svg x=\"&a11;\">");
  // Parameter entities: p0 holds a declaration of the general entity x, and each higher level
  // holds ten references to the one below, written as character references to `%`. Only %p11; in
  // the DTD sets off the expansion, eleven levels deep, 10^11 copies of p0.
  std::string parameters = "<!DOCTYPE svg [<!ENTITY % p0 \"<!ENTITY x 'y'>\">";
  for (int k = 1; k < 12; ++k) {
    parameters += "<!ENTITY % p" + std::to_string(k) + " \"";
    for (int r = 0; r < 10; ++r) parameters += "&#37;p" + std::to_string(k - 1) + ";";
    parameters += "\">";
  }
  parameters += "%p11;]><svg x=\"&x;\"/>";
  // Unlike the two inputs above, these may not be stored at all; the answer must be exactly the
  // not-XML refusal.
  for (const std::string& input : {in_attribute, parameters})
    EXPECT_EQ(stored_or_refusal(input), refused(kSvgNotXml)) << input.substr(0, 80);
}

// The inputs cover scripts and handlers, markup hidden in CDATA, HTML elements with escaped
// content, character references in text, and the editor drawing. Each must clean to stored text,
// cleaning that text again must return it unchanged, and the final check must find nothing.
TEST(SvgLibraryCleaning, StoredTextIsStableAndPassesTheFinalCheck) {
  const std::string_view inputs[] = {
      R"~(<svg><a xlink:href="javascript:x" onclick="y"><script>z</script></a></svg>)~",
      R"~(<svg><![CDATA[</svg><svg onload=x>]]></svg>)~",
      "<svg " SVG_NS "><p><iframe srcdoc=\"&lt;img&gt;\"/></p><text>&#60;b&#62;</text></svg>",
      kInkscapeDrawing,
  };
  for (auto input : inputs) {
    const auto once = clean_svg(input);
    // ASSERT rather than EXPECT, since the next lines dereference the text.
    ASSERT_TRUE(once.text) << once.refusal;
    EXPECT_EQ(clean_svg(*once.text).text, *once.text) << input;
    EXPECT_EQ(find_svg_reading_problem(*once.text), std::nullopt) << input;
  }
}

// Wraps `levels` nested g elements in one svg root, so the deepest element is levels + 1 deep;
// levels = 2 gives <svg><g><g></g></g></svg>.
std::string groups_inside_svg(std::size_t levels) {
  std::string text = "<svg>";
  for (std::size_t k = 0; k < levels; ++k) text += "<g>";
  for (std::size_t k = 0; k < levels; ++k) text += "</g>";
  return text + "</svg>";
}

// The final check returns one description of what either reading would show or run. The XML
// reading reports content beyond the allow list, malformed text, CDATA outside a style sheet, and
// nesting past kMaxSvgDepth. Only the HTML reading reports an entity-built link, which a page
// would see differently, and a root other than svg. Empty text passes.
TEST(SvgFinalCheck, FindsWhatEitherReadingWouldShowOrRun) {
  const struct {
    std::string input;
    std::optional<std::string> found;
  } cases[] = {
      {"<svg><g/></svg>", std::nullopt},
      {"", std::nullopt},
      {"<svg><x:script xmlns:x=\"http://www.w3.org/2000/svg\"/></svg>", "content outside the allowed SVG"},
      {R"~(<svg onLoad="x"/>)~", "content outside the allowed SVG"},
      {"<svg><a href=\" java&#x0A;script:x\"/></svg>", "content outside the allowed SVG"},
      {"<svg", "text that is not well-formed XML"},
      // A CDATA section outside a style sheet, and the depth budget.
      {"<svg><desc><![CDATA[x]]></desc></svg>", "content outside the allowed SVG"},
      {"<svg><style><![CDATA[rect { fill: red }]]></style></svg>", std::nullopt},
      {groups_inside_svg(kMaxSvgDepth - 1), std::nullopt},
      {groups_inside_svg(kMaxSvgDepth), "elements nested more than 1024 levels deep"},
      // Only the HTML reading leaves SVG, or sees another link.
      {"<!DOCTYPE svg [<!ENTITY a \"#\">]><svg><a href=\"&a;x\"/></svg>", "active content when shown inline"},
      {"<g xmlns=\"http://www.w3.org/2000/svg\"/>", "an element outside SVG when shown inline"},
  };
  for (const auto& c : cases) EXPECT_EQ(find_svg_reading_problem(c.input), c.found) << c.input.substr(0, 200);
}

// gumbo reads a CDATA section inside desc or title as text; the window's engine reads
// markup there, and the HTML reading follows the engine.
TEST(SvgFinalCheck, HtmlReadingTakesCdataOutsideStyleSheetsAsMarkup) {
  // The name stack of open elements at the CDATA section, outermost first; CDATA is reported
  // inside desc or text but not inside style.
  const std::vector<std::string> svg_desc = {"svg", "desc"};
  EXPECT_EQ(svg::find_html_reading_difference("<svg><desc><![CDATA[ > <iframe src=\"javascript:x\"> ]]></desc></svg>",
                                              svg_desc),
            "a CDATA section that a page may read as markup");
  EXPECT_EQ(svg::find_html_reading_difference("<svg><text><![CDATA[x]]></text></svg>", {{"svg", "text"}}),
            "a CDATA section that a page may read as markup");
  EXPECT_EQ(svg::find_html_reading_difference("<svg><style><![CDATA[rect { fill: red }]]></style></svg>",
                                              {{"svg", "style"}}),
            std::nullopt);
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
