#pragma once

#include <QByteArray>
#include <QString>

#include <stdexcept>

namespace tumblestat {

class SaveError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Writes `data` to a temporary file beside `fileName` and then puts it in
// place in one step, so a failure leaves an existing file exactly as it was
// and no partial file behind. A relative name is taken from the current
// directory. Throws SaveError: "Cannot create file <name>" when the file
// cannot be created, "Failed to Save Stream" when writing or replacing fails.
void SaveFileAtomically(const QString& fileName, const QByteArray& data);

}  // namespace tumblestat
