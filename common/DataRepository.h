#pragma once

// The host's store of diagnostics data; the component only passes its provider on.
class DataRepository;
using DataRepositoryProvider = DataRepository* (*)();

void setDataRepositoryProvider(DataRepositoryProvider provider);
// The provider last given, or null.
DataRepositoryProvider getDataRepositoryProvider();
