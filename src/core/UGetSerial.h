// The workstation's own identity as the system reads it: the disk serial of a physical
// drive, the operating system's name and its architecture.
#pragma once

#include <QString>

class THDDSerial
{
public:
    int Driver() const { return m_driver; }
    void SetDriver(int driver) { m_driver = driver; }

    // The identifier of the Driver-th disk (in name order) of /dev/disk/by-id, trimmed;
    // empty when there is none.
    QString Serial() const;
    QString Windows() const;     // the operating system's name
    QString Arquitetura() const; // "64 bits" or "32 bits"

    // An identifier derived from /etc/machine-id for this program alone (the raw machine id
    // is kept private, as its documentation asks); empty when the machine has none.
    static QString MachineId();

private:
    int m_driver = 0;
};
