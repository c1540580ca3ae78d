// The SQL texts of the data module's shared datasets, with their data sources and masters:
// eight lines each (0 the main table's columns, 1 the joined columns, 2 FROM, 3 the joins,
// 4 the fixed WHERE, 5 a screen's filter, 6 the default ORDER BY, 7 a chosen order).
#pragma once

#include <QString>
#include <QStringList>

class TDM1;
class TDataSet;

// Which shared handlers a dataset gets.
enum TEventosDM1 {
    UDatasetsDM1_NovoId,        // new key before post, retry count reset after, post-error log
    UDatasetsDM1_VeiculoTracao, // the same, the manifest taken from zqManifesto first
    UDatasetsDM1_SemEventos     // read, or posted by its screens without a key from getId
};

struct TDatasetDM1
{
    TDataSet *TDM1::*zq;
    TDataSet *TDM1::*ds;
    const char *Nome;
    const char *NomeDataSource;
    TDataSet *TDM1::*Mestre; // nullptr without a master
    TEventosDM1 Eventos;
    QStringList SQL;
};

// The 78 shared datasets in creation order.
const QList<TDatasetDM1> &DatasetsDM1();
