/*
 * Runs one component library for the length of a session. Loading comes first, then a
 * configuration element built from the host's options starts the component, and the callback is
 * registered after that. Commands go down through Execute and events come up through Receiver,
 * which asks the router for the reply. Both paths share the observer list, and the destructor's
 * Uninitialize runs while the router, observers and receiver still exist.
 */
#include "host/HostSession.h"

#include <sys/stat.h>

#include <optional>
#include <utility>

#include "common/XmlObject.h"
#include "common/xmldef.h"
#include "host/UsageError.h"

namespace {

// A file's device and inode, which a rename keeps: the same file under another name.
std::optional<std::pair<dev_t, ino_t>> FileIdentity(const std::string& path) {
    struct stat status {};
    if (path.empty() || ::stat(path.c_str(), &status) != 0) return std::nullopt;
    return std::make_pair(status.st_dev, status.st_ino);
}

}  // namespace

HostSession::HostSession(const HostOptions& options, EventRouter& events)
    : options(options), events(events), library(Load(options.library)) {
    if (!options.catalogDirectory.empty()) library->InitializeTranslator(options.catalogDirectory);
    // Taken before Initialize, since that call may rename the file.
    std::optional<std::pair<dev_t, ino_t>> saved = FileIdentity(options.persistFile);
    library->Initialize(Configuration(true));
    // The component moves a file it cannot read back aside rather than start over it unnoticed.
    std::string aside = options.persistFile + ".damaged";
    // A ".damaged" file left by an earlier run has another inode and raises no warning. Testing
    // `saved` first matters: with no persistent file both identities are empty and would compare
    // equal.
    if (saved && FileIdentity(aside) == saved)
        persistWarning = options.persistFile +
                         " does not hold a component this library can read back; it was moved to " + aside +
                         " and the component starts with no devices (--debug shows why)";
    library->SetCallback(&EventCallback::Function);
}

// Recognises the entry by its wording: the description must begin with the file's path and " could
// not be read back", and hold "could not be moved" somewhere after. A change to either phrase in
// the component silences this warning.
std::string HostSession::KeptFileWarning(const XmlObject& entry) const {
    const std::string& file = options.persistFile;
    std::string notice = entry.GetAttributeValue(xmldef::description, "");
    if (file.empty() || notice.rfind(file + " could not be read back", 0) != 0 ||
        notice.find("could not be moved") == std::string::npos)
        return "";
    return file +
           " does not hold a component this library can read back and could not be moved aside; it is kept as "
           "it was and not saved over, and the component starts with no devices (--debug shows why)";
}

HostSession::~HostSession() { library->Uninitialize(Configuration(false)); }

std::string HostSession::Execute(const std::string& commandXml) {
    observers.BeforeCommand(commandXml);
    return library->Execute(commandXml);
}

// An event that cannot be read gets the empty reply and reaches neither the router nor the
// observers.
std::string HostSession::Receiver::Receive(const std::string& xml) {
    std::optional<XmlObject> event = session.events.Read(xml);
    if (!event) return EventCallback::emptyReply;
    std::string reply = session.events.Route(*event);
    session.observers.Seen(*event, reply);
    return reply;
}

// A load failure becomes a UsageError with the same text; exceptions not derived from
// std::runtime_error pass through unchanged.
std::unique_ptr<ComponentLibrary> HostSession::Load(const std::string& path) {
    try {
        return std::make_unique<ComponentLibrary>(path);
    } catch (const std::runtime_error& error) {
        throw UsageError(error.what());
    }
}

// Options left empty are omitted rather than sent as empty attributes. For Uninitialize the
// element holds at most persistentFilename.
std::string HostSession::Configuration(bool initializing) const {
    XmlObject config;
    config.SetTag("config");
    if (initializing) config.SetAttribute(xmldef::component, library->FileName());
    if (!options.persistFile.empty()) config.SetAttribute("persistentFilename", options.persistFile);
    if (initializing && options.debug) config.SetAttribute("debugEnabled", "1");
    if (initializing && !options.backend.empty()) config.SetAttribute("audioBackend", options.backend);
    if (initializing && !options.device.empty()) config.SetAttribute("audioDevice", options.device);
    return config.GetXmlString();
}
