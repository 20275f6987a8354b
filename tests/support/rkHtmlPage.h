#pragma once

#include <memory>
#include <string>
#include <vector>

// A report page as libxml2's XML reader takes it, strictly: any error of well-formedness (an
// unescaped '<' or '&', a byte that is not UTF-8, a character XML forbids) leaves it unread.
// Queries are XPath; the page's elements are in the namespace bound to "h", the charts' to "s".
class rkHtmlPage {
public:
    explicit rkHtmlPage(const std::string& text);
    ~rkHtmlPage();
    rkHtmlPage(const rkHtmlPage&) = delete;
    rkHtmlPage& operator=(const rkHtmlPage&) = delete;

    bool wellFormed() const { return document_ != nullptr; }
    // The reader's first complaint, with its line.
    const std::string& error() const { return error_; }

    // The text content of every node the expression selects (elements or attributes), in order;
    // `context` is a node that an earlier nodes() call returned, or the document.
    std::vector<std::string> texts(const std::string& xpath, const void* context = nullptr) const;
    // The one text the expression selects; "<none>" or "<n matches>" otherwise.
    std::string text(const std::string& xpath, const void* context = nullptr) const;
    std::vector<const void*> nodes(const std::string& xpath, const void* context = nullptr) const;

private:
    struct Document;
    std::unique_ptr<Document> document_;
    std::string error_;
};
