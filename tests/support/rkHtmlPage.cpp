/*
 * Parses a page once into a libxml2 tree and answers XPath queries on it. nodes() does the
 * querying, texts() turns its nodes into strings, and text() reduces those to a single answer. The
 * node pointers handed out belong to the tree and die with the page object.
 */
#include "support/rkHtmlPage.h"

#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

struct rkHtmlPage::Document {
    xmlDocPtr doc = nullptr;
    ~Document() { xmlFreeDoc(doc); }
};

rkHtmlPage::rkHtmlPage(const std::string& text)
{
    xmlParserCtxtPtr context = xmlNewParserCtxt();
    // No network, no recovery: the page must stand on its own and be right as it is.
    xmlDocPtr doc = xmlCtxtReadMemory(context, text.data(), static_cast<int>(text.size()), "report.html", nullptr,
                                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    // A recorded error rejects the page even if a tree was built and is marked well-formed.
    const xmlError* last = xmlCtxtGetLastError(context);
    if (doc && context->wellFormed && !last) {
        document_ = std::make_unique<Document>();
        document_->doc = doc;
    } else {
        xmlFreeDoc(doc);
        // The message belongs to the parser context, so it is copied before the context is freed.
        error_ =
            last && last->message ? "line " + std::to_string(last->line) + ": " + last->message : "not well-formed";
    }
    xmlFreeParserCtxt(context);
}

rkHtmlPage::~rkHtmlPage() = default;

std::vector<const void*> rkHtmlPage::nodes(const std::string& xpath, const void* context) const
{
    std::vector<const void*> found;
    if (!document_) return found;
    xmlXPathContextPtr xpathContext = xmlXPathNewContext(document_->doc);
    xmlXPathRegisterNs(xpathContext, BAD_CAST "h", BAD_CAST "http://www.w3.org/1999/xhtml");
    xmlXPathRegisterNs(xpathContext, BAD_CAST "s", BAD_CAST "http://www.w3.org/2000/svg");
    // Relative expressions start at this node, while one beginning with "//" still searches the
    // whole document.
    if (context) xpathContext->node = static_cast<xmlNodePtr>(const_cast<void*>(context));
    xmlXPathObjectPtr result = xmlXPathEvalExpression(BAD_CAST xpath.c_str(), xpathContext);
    if (result && result->nodesetval)
        for (int i = 0; i < result->nodesetval->nodeNr; ++i) found.push_back(result->nodesetval->nodeTab[i]);
    // Frees the result set but not its nodes, which stay in the document.
    xmlXPathFreeObject(result);
    xmlXPathFreeContext(xpathContext);
    return found;
}

std::vector<std::string> rkHtmlPage::texts(const std::string& xpath, const void* context) const
{
    std::vector<std::string> result;
    for (const void* node : nodes(xpath, context)) {
        xmlChar* content = xmlNodeGetContent(static_cast<const xmlNode*>(node));
        result.emplace_back(content ? reinterpret_cast<const char*>(content) : "");
        xmlFree(content);
    }
    return result;
}

std::string rkHtmlPage::text(const std::string& xpath, const void* context) const
{
    const auto all = texts(xpath, context);
    if (all.size() == 1) return all[0];
    // Two matches give "<2 matches>", so a comparison fails with a telling text.
    return all.empty() ? "<none>" : "<" + std::to_string(all.size()) + " matches>";
}
