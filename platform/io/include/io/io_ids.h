// Identifiers of the I/O contract between the automation server and its I/O components:
// interface and class ids, the component category, ProgIDs, error results and the dispatch
// identifiers of the persisted properties.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "com/guid.h"
#include "com/hresult.h"
#include "com/idispatch.h"

namespace io {

// The three interfaces of one operation table; a component answers all three.
inline constexpr com::Guid IID_IIO = com::Guid::literal("{AFF8D8EE-CE0D-11D3-98BB-00108301CB39}");
inline constexpr com::Guid IID_IIOControl = com::Guid::literal("{AFF8D8FC-CE0D-11D3-98BB-00108301CB39}");
inline constexpr com::Guid IID_IIOGpib = com::Guid::literal("{AFF8D8EF-CE0D-11D3-98BB-00108301CB39}");
// Outgoing interfaces offered through a component's connection points.
inline constexpr com::Guid DIID_IIOEvents = com::Guid::literal("{AFF8D8F4-CE0D-11D3-98BB-00108301CB39}");
inline constexpr com::Guid DIID_IIOEvents2 = com::Guid::literal("{AFF8D8FE-CE0D-11D3-98BB-00108301CB39}");
inline constexpr com::Guid IID_IInitialize = com::Guid::literal("{AFF8D8FD-CE0D-11D3-98BB-00108301CB39}");

inline constexpr com::Guid IID_IWrite = com::Guid::literal("{AFF8D8ED-CE0D-11D3-98BB-00108301CB39}");
inline constexpr com::Guid CLSID_Write = com::Guid::literal("{AFF8D8E0-CE0D-11D3-98BB-00108301CB39}");
inline constexpr com::Guid IID_IReadObject = com::Guid::literal("{AFF8D8EC-CE0D-11D3-98BB-00108301CB39}");
inline constexpr com::Guid CLSID_ReadObject = com::Guid::literal("{AFF8D8DF-CE0D-11D3-98BB-00108301CB39}");
// The field list is handed out only by a read object and has no class of its own; its
// interface id is this platform's.
inline constexpr com::Guid IID_IFieldList = com::Guid::literal("{5E0B6C41-7A1D-4F52-9C1E-2B8D3A61F0C7}");
inline constexpr com::Guid IID_QorUtilsObject = com::Guid::literal("{AFF8D8F9-CE0D-11D3-98BB-00108301CB39}");
inline constexpr com::Guid CLSID_QorUtilsObject = com::Guid::literal("{AFF8D8E2-CE0D-11D3-98BB-00108301CB39}");
inline constexpr com::Guid IID_QorIOManager = com::Guid::literal("{AFF8D8F8-CE0D-11D3-98BB-00108301CB39}");
inline constexpr com::Guid CLSID_QorIOManager = com::Guid::literal("{AFF8D8E1-CE0D-11D3-98BB-00108301CB39}");

// Every I/O component class registers itself in this category.
inline constexpr com::Guid CATID_IOComponents = com::Guid::literal("{AFF8D8D7-CE0D-11D3-98BB-00108301CB39}");
inline constexpr std::string_view kIOComponentsCategory = "ActiveX I/O for Instruments";

// The component the I/O manager routes "GPIB" resource names to when no ProgID is given;
// the component's own class ids live with it.
inline constexpr std::string_view kQorNI488ProgID = "QorIONI488.GPIB";
// The component for "TCPIP" resource names: SCPI over a raw TCP socket.
inline constexpr std::string_view kQorIOSocketProgID = "QorIOSocket.SOCKET";

// Error results of a component (the names live with the other HRESULTs).
inline constexpr com::HRESULT kErrFailed = com::IO_E_FAILED;            // 0x80040500
inline constexpr com::HRESULT kErrTimeout = com::IO_E_TIMEOUT;          // 0x80040501
inline constexpr com::HRESULT kErrEventStatus = com::IO_E_EVENT_STATUS;  // 0x80040502
inline constexpr com::HRESULT kErrFindExpression = com::IO_E_FIND_EXPRESSION;  // 0x80040503
// Help file named by every failure of an I/O component.
inline constexpr std::string_view kHelpFile = "QorIOUtils.hlp";

// Dispatch identifiers of the persisted properties; they are also the property-bag order.
inline constexpr com::DispId DISPID_LogInterface = 5;
inline constexpr com::DispId DISPID_InstanceName = 6;
inline constexpr com::DispId DISPID_BufferSize = 113;
inline constexpr com::DispId DISPID_ReadTerminator = 115;
inline constexpr com::DispId DISPID_Timeout = 116;
inline constexpr com::DispId DISPID_WriteTerminator = 119;
inline constexpr com::DispId DISPID_AutoCheckErrors = 202;
inline constexpr com::DispId DISPID_BoardNumber = 203;
inline constexpr com::DispId DISPID_PrimaryAddress = 218;
inline constexpr com::DispId DISPID_SecondaryAddress = 221;
inline constexpr com::DispId DISPID_T1Delay = 224;

struct PersistedProperty {
  std::string_view name;
  com::DispId dispid;
};
// Property-bag keys in the order they are saved and reported by GetProperties.
inline constexpr std::array<PersistedProperty, 11> kPersistedProperties{{
    {"LogInterface", DISPID_LogInterface},
    {"InstanceName", DISPID_InstanceName},
    {"BufferSize", DISPID_BufferSize},
    {"ReadTerminator", DISPID_ReadTerminator},
    {"Timeout", DISPID_Timeout},
    {"WriteTerminator", DISPID_WriteTerminator},
    {"AutoCheckErrors", DISPID_AutoCheckErrors},
    {"BoardNumber", DISPID_BoardNumber},
    {"PrimaryAddress", DISPID_PrimaryAddress},
    {"SecondaryAddress", DISPID_SecondaryAddress},
    {"T1Delay", DISPID_T1Delay},
}};

// Field-list modes the server relies on (IFieldList::put_Mode).
enum class FieldMode : std::int32_t {
  Block = 1,       // the whole reply as bytes, block header included
  Fields = 2,      // comma-separated fields
  Text = 5,        // the whole reply as text
  BlockData = 6,   // the block's data bytes, header removed
  WordBlock = 7,   // the block's data as big-endian signed 16-bit values
  TextFields = 11, // comma-separated fields, the usual choice for identity and error replies
};

}  // namespace io
