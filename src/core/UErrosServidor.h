// The database server's common refusals said in Portuguese: a message about to reach the user
// has the server's English text (a lock wait, a deadlock, a duplicate key, a foreign key, a value
// out of range, a text too long, a lost connection) replaced by a sentence a shop understands; the
// technical text goes to the day's error log.
#pragma once

#include <QString>

// `texto` with each known server refusal in it said in Portuguese (a "SQL Error: " in front of it
// goes with it); the rest of the text is kept. A text with none comes back as it was.
QString TraduzirErroServidor(const QString &texto);
// The same, and when anything was translated the original text is written to the error log
// (a log that cannot be written is passed over).
QString TraduzirErroServidorRegistrando(const QString &texto);
