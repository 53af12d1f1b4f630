#include "parameter/ParameterList.h"

#include <algorithm>

#include "common/Persist.h"
#include "core/ClassRegistrar.h"

ClassRegistrar<ParameterList> ParameterListClassRegistrar;

void ParameterList::ReadAndWrite(ptstream& stream, direction dir, unsigned int version) {
    (void)version;
    if (dir != readDirection) {
        PersistOwnedPointers(stream, dir, parameters);
        return;
    }
    // Read apart and owned from the first: nobody else knows of these objects, so neither a
    // failed read nor the end of this list may leave them behind.
    std::vector<Parameter*> read;
    try {
        PersistOwnedPointers(stream, dir, read);
    } catch (...) {
        for (Parameter* parameter : read) delete parameter;
        throw;
    }
    readBack.reserve(readBack.size() + read.size());
    parameters.reserve(parameters.size() + read.size());
    for (Parameter* parameter : read) {
        if (parameter) readBack.emplace_back(parameter);
        parameters.push_back(parameter);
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

void ParameterList::DeleteParameters() {
    parameters.clear();
    readBack.clear();
}
