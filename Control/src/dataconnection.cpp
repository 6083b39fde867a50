/*
 * Creates the data connection for a saved host kind, and picks whichever connection accepts the
 * host it is given: each candidate is built from a copy of the same services and kept only when
 * its Init both succeeds and reports ok.
 */
#include "control/dataconnection.h"

#include "control/exceldataconnection.h"
#include "control/worddataconnection.h"

namespace control {

// NoneSaved, and any value outside the enumerators, gives null.
std::unique_ptr<DataConnection> make_data_connection(SavedDataCvalues kind, ConnectionServices services) {
  switch (kind) {
    case SavedDataCvalues::ExcelSaved: return std::make_unique<ExcelDataConnection>(std::move(services));
    case SavedDataCvalues::WordSaved: return std::make_unique<WordDataConnection>(std::move(services));
    case SavedDataCvalues::NoneSaved: break;
  }
  return nullptr;
}

std::unique_ptr<DataConnection> choose_data_connection(com::IDispatch* app, com::IDispatch* server, com::IUnknown* ctl,
                                                       std::int32_t m_hdc, const ConnectionServices& services) {
  // The spreadsheet connection is tried before the word processor one; the first to accept is
  // returned, and a refused one is destroyed at the end of its iteration.
  for (auto kind : {SavedDataCvalues::ExcelSaved, SavedDataCvalues::WordSaved}) {
    auto connection = make_data_connection(kind, services);
    bool ok = false;
    if (com::succeeded(connection->Init(app, server, ctl, m_hdc, &ok)) && ok) return connection;
  }
  return nullptr;
}

}  // namespace control
