#pragma once
#include <cstddef>
#include <memory>
#include <vector>

#include "common/Persistent.h"
#include "common/XmlObject.h"
#include "parameter/Parameter.h"

// The parameters of a test, in catalog order.
//
// Ownership: in normal use the list only points at parameters its test holds as members, so
// neither the destructor nor a copy frees or duplicates them. A list read back from a file is
// the exception: it holds objects the class registry created, which nobody else knows of, so
// the list owns those: they live as long as the list or a copy of it does, and are freed with
// the last of them (or at once by DeleteParameters()). A read that fails part way frees what
// it had read.
class ParameterList : public Persistent {
public:
    ParameterList() = default;
    // Copies the pointers, not the parameters; a copy shares the ownership of those read back.
    ParameterList(const ParameterList& other) = default;
    ParameterList& operator=(const ParameterList& other) = default;
    ~ParameterList() override = default;

    // The count and one object entry per parameter. Reading appends newly created parameters,
    // which the list then owns; a failed read appends nothing.
    void ReadAndWrite(ptstream& stream, direction dir, unsigned int version) override;
    // Nothing happens for another class or for this very object.
    void CopyFromPointer(const Persistent* other) override;
    std::string GetRealClassName() const override { return "ParameterList"; }
    Persistent* CreateCopy() const override { return new ParameterList(*this); }

    // Appends the parameter unless it is listed already (it then keeps its place); null is ignored.
    void Insert(Parameter* parameter);
    // An element without a tag whose children are the parameters' elements in list order.
    XmlObject ToXml();
    // Hands each parameter, in order, the command's attribute named after it ("" when absent).
    // A refusal leaves through its FrontendError; the parameters after it keep their values.
    // Always false.
    bool Parse(XmlObject command);
    bool UnitTest() { return true; }

    const std::vector<Parameter*>& GetParameters() const { return parameters; }
    // Empties the list, freeing the parameters it read back unless a copy still holds them.
    void DeleteParameters();

private:
    std::vector<Parameter*> parameters;
    // The parameters of `parameters` that were read back, whose only owners are lists.
    std::vector<std::shared_ptr<Parameter>> readBack;
};
