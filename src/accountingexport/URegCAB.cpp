#include "accountingexport/URegCAB.h"

#include <QDateTime>
#include <QTime>

void TCAB::Gerar()
{
    Executar(QStringLiteral("CAB"), [this]() {
        const QDate hoje = Hoje ? Hoje() : QDate::currentDate();
        const QString dia = QStringLiteral("yyyymmdd");
        QString linha = QStringLiteral("CAB");
        linha += GetStrFortes("120");
        linha += GetStrFortes(NomeSistemaOrigem);
        linha += GetStrFortes(QDateTime(hoje, QTime(0, 0)), dia);
        linha += GetStrFortes(CodigoFortes);
        linha += GetStrFortes(QDateTime(DataInicio, QTime(0, 0)), dia);
        linha += GetStrFortes(QDateTime(DataFim, QTime(0, 0)), dia);
        linha += GetStrFortes(Comentario);
        linha += GetStrFortes("N");
        append(linha);
    });
}
