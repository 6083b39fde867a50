// Late binding of an I/O component's IIO chain and of its IInitialize object, so that the
// command line and scripts reach every operation by name, whichever component serves it.
// Persisted properties keep their published identifiers; the other members are numbered
// here.
#pragma once

#include "com/dispatch.h"
#include "io/iinitialize.h"
#include "io/io.h"
#include "io/io_ids.h"

namespace ioutils {

using G = io::IIOGpib;
using io::IIO;
using io::IIOControl;

// Binds each automation name to a number and to the member pointers that serve it, all in one
// table over io::IIOGpib, although its entries come from IIO, IIOControl and IIOGpib (G). Entries
// with a getter and a setter are read-write properties. Entries with only a getter are read-only.
// RemoteEnableState is the only entry built with com::property_put. Persisted properties take
// their numbers from io::DISPID_* constants, while the other entries use literals 1 to 37,
// assigned in listing order. A new local member therefore needs a literal that no entry here
// already uses. ReadValue is the only entry that carries com::optional_from(1).
inline constexpr auto kIOComponentTable = com::dispatch_table<io::IIOGpib>(
    com::property<&IIO::get_Vendor>("Vendor", 1),
    com::property<&IIO::get_Description>("Description", 2),
    com::property<&IIO::get_Version>("Version", 3),
    com::property<&IIO::get_ProgID>("ProgID", 4),
    com::property<&IIO::get_LogInterface, &IIO::put_LogInterface>("LogInterface", io::DISPID_LogInterface),
    com::property<&IIO::get_InstanceName, &IIO::put_InstanceName>("InstanceName", io::DISPID_InstanceName),
    com::method<&IIO::CanConnect>("CanConnect", 7),
    com::method<&IIO::Clear>("Clear", 8),
    com::method<&IIO::Connect>("Connect", 9),
    com::property<&IIO::get_ConnectionName>("ConnectionName", 10),
    com::method<&IIO::ReadValue>("ReadValue", 11, com::optional_from(1)),
    com::method<&IIO::FindResources>("FindResources", 12),
    com::property<&IIO::get_Initializer>("Initializer", 13),
    com::property<&IIO::get_InterfaceType>("InterfaceType", 14),
    com::method<&IIO::WriteValue>("WriteValue", 15),
    com::property<&IIO::get_ReadObject>("ReadObject", 16),
    com::property<&IIO::get_BufferSize, &IIO::put_BufferSize>("BufferSize", io::DISPID_BufferSize),
    com::method<&IIO::ReadBytes>("ReadBytes", 17),
    com::property<&IIO::get_ReadTerminator, &IIO::put_ReadTerminator>("ReadTerminator", io::DISPID_ReadTerminator),
    com::method<&IIO::QueryValue>("QueryValue", 18),
    com::property<&IIO::get_Timeout, &IIO::put_Timeout>("Timeout", io::DISPID_Timeout),
    com::property<&IIO::get_WriteObject>("WriteObject", 19),
    com::method<&IIOControl::WriteBytes>("WriteBytes", 20),
    com::property<&IIOControl::get_WriteTerminator, &IIOControl::put_WriteTerminator>("WriteTerminator",
                                                                                     io::DISPID_WriteTerminator),
    com::property<&IIOControl::get_AttentionStatus>("AttentionStatus", 21),
    com::property<&IIOControl::get_AutoCheckErrors, &IIOControl::put_AutoCheckErrors>("AutoCheckErrors",
                                                                                     io::DISPID_AutoCheckErrors),
    com::property<&G::get_BoardNumber, &G::put_BoardNumber>("BoardNumber", io::DISPID_BoardNumber),
    com::method<&G::TriggerDevices>("TriggerDevices", 22),
    com::method<&G::DisableSrqEvents>("DisableSrqEvents", 23),
    com::method<&G::FlushServiceRequests>("FlushServiceRequests", 24),
    com::method<&G::EnableSrqEvents>("EnableSrqEvents", 25),
    com::method<&G::BusControl>("BusControl", 26),
    com::method<&G::BusStatus>("BusStatus", 27),
    com::method<&G::GoToLocal>("GoToLocal", 28),
    com::method<&G::LocalLockout>("LocalLockout", 29),
    com::method<&G::PassControl>("PassControl", 30),
    com::property<&G::get_PrimaryAddress, &G::put_PrimaryAddress>("PrimaryAddress", io::DISPID_PrimaryAddress),
    com::method<&G::RemoteEnable>("RemoteEnable", 31),
    com::property<&G::get_RemoteStatus>("RemoteStatus", 32),
    com::property_put<&G::put_RemoteEnableState>("RemoteEnableState", 33),
    com::property<&G::get_SecondaryAddress, &G::put_SecondaryAddress>("SecondaryAddress",
                                                                     io::DISPID_SecondaryAddress),
    com::method<&G::SendCommandBytes>("SendCommandBytes", 34),
    com::method<&G::ReadStatusByte>("ReadStatusByte", 35),
    com::property<&G::get_T1Delay, &G::put_T1Delay>("T1Delay", io::DISPID_T1Delay),
    com::method<&G::Trigger>("Trigger", 36),
    com::method<&G::WaitForServiceRequest>("WaitForServiceRequest", 37));

// Exposes the five IInitialize operations under their own numbers, 1 to 5. These numbers repeat
// numbers in kIOComponentTable. They do not clash, because each table is bound to a different
// interface and so is reached through a different object.
inline constexpr auto kIOInitializeTable = com::dispatch_table<io::IInitialize>(
    com::method<&io::IInitialize::Close>("Close", 1),
    com::method<&io::IInitialize::GetProperties>("GetProperties", 2),
    com::method<&io::IInitialize::Initialize>("Initialize", 3),
    com::method<&io::IInitialize::LoadProperties>("LoadProperties", 4),
    com::method<&io::IInitialize::SaveProperties>("SaveProperties", 5));

}  // namespace ioutils
