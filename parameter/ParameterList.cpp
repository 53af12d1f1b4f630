/*
 * Holds pointers to a test's parameters and passes catalog building and command parsing on to them
 * in list order. ReadAndWrite and DeleteParameters both free through ReleaseFrom, which must see
 * only parameters the list owns.
 */
#include "parameter/ParameterList.h"

#include <algorithm>

#include "common/Persist.h"
#include "core/ClassRegistrar.h"

ClassRegistrar<ParameterList> ParameterListClassRegistrar;

void ParameterList::ReadAndWrite(ptstream& stream, direction dir, unsigned int version) {
    (void)version;
    // Entries below this count were there before the read and must survive its failure. With 2
    // held and 3 more read, indexes 2 to 4 are deleted and 2 remain.
    std::size_t held = parameters.size();
    try {
        PersistOwnedPointers(stream, dir, parameters);
    } catch (...) {
        // Nobody else knows of the parameters read so far, so a failed read must not leave them behind.
        if (dir == readDirection) ReleaseFrom(held);
        throw;
    }
}

void ParameterList::CopyFromPointer(const Persistent* other) { CopyFromPointerAs(this, other); }

void ParameterList::Insert(Parameter* parameter) {
    if (!parameter) return;
    if (std::find(parameters.begin(), parameters.end(), parameter) != parameters.end()) return;
    parameters.push_back(parameter);
}

XmlObject ParameterList::ToXml() {
    XmlObject list;
    list.ReserveObjects(parameters.size());
    for (Parameter* parameter : parameters)
        if (parameter) list.AddObject(parameter->ToXml());
    return list;
}

bool ParameterList::Parse(XmlObject command) {
    for (Parameter* parameter : parameters)
        if (parameter) parameter->SetValue(command.GetAttributeValue(parameter->GetName(), ""));
    return false;
}

void ParameterList::DeleteParameters() { ReleaseFrom(0); }

void ParameterList::ReleaseFrom(std::size_t first) {
    for (std::size_t i = first; i < parameters.size(); ++i) delete parameters[i];
    parameters.resize(first);
}
