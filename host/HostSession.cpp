#include "host/HostSession.h"

#include "common/XmlObject.h"
#include "common/xmldef.h"
#include "host/UsageError.h"

HostSession::HostSession(const HostOptions& options, ComponentLibrary::Callback callback)
    : options(options), library(Load(options.library)) {
    if (!options.catalogDirectory.empty()) library->InitializeTranslator(options.catalogDirectory);
    library->Initialize(Configuration(true));
    library->SetCallback(callback);
}

HostSession::~HostSession() { library->Uninitialize(Configuration(false)); }

std::string HostSession::Execute(const std::string& commandXml) {
    if (commandObserver) commandObserver(commandXml);
    return library->Execute(commandXml);
}

std::unique_ptr<ComponentLibrary> HostSession::Load(const std::string& path) {
    try {
        return std::make_unique<ComponentLibrary>(path);
    } catch (const std::runtime_error& error) {
        throw UsageError(error.what());
    }
}

std::string HostSession::Configuration(bool initializing) const {
    XmlObject config;
    config.SetTag("config");
    if (initializing) config.SetAttribute(xmldef::component, library->FileName());
    if (!options.persistFile.empty()) config.SetAttribute("persistentFilename", options.persistFile);
    if (initializing && options.debug) config.SetAttribute("debugEnabled", "1");
    if (initializing && !options.backend.empty()) config.SetAttribute("audioBackend", options.backend);
    return config.GetXmlString();
}
