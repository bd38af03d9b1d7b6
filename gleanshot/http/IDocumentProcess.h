#pragma once
// The receiver told when a document has been loaded: at the end of every HttpClient::fetch, and by
// the browser when a page has finished loading.
#include <QString>

class IDocumentProcess
{
public:
    virtual ~IDocumentProcess() = default;
    // The document at `address` has been loaded. Called synchronously on the fetching thread; the
    // receiver may start another fetch on the same client from inside this call.
    virtual void processDocument(const QString &address) = 0;
};
