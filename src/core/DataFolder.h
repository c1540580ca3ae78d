// The folder of the data files that come with the program (base catalogues, the official XML
// schemas), apart from the program folder, which holds a company's own files.
#pragma once

#include <QString>

// "data" beside the executable, unless the environment variable KELMORA_DATA_DIR names another;
// KELMORA_HOME does not move it. Ends with a separator.
QString DataFolder();
