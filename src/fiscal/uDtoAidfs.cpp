#include "fiscal/uDtoAidfs.h"

TReturnBoolean TAidfDto::CanInsertInvoice(int numero, const QDate &data) const
{
    TReturnBoolean r;
    r.HasError = false;
    r.Value = false;
    const QDate dia = data.isValid() ? data : Datas::ZeroDate();
    const QDate inicio = DtInicio.isValid() ? DtInicio : Datas::ZeroDate();
    const QDate fim = DtFim.isValid() ? DtFim : Datas::ZeroDate();
    if (numero < NumInicial) {
        r.Mensage = QStringLiteral("Número menor que o número inicial da AIDF");
    } else if (numero > NumFinal) {
        r.Mensage = QStringLiteral("Número maior que o número Final da AIDF");
    } else if (dia < inicio) {
        r.Mensage = QStringLiteral("Data menor que a data inicial da validade do AIDF");
    } else if (dia > fim) {
        r.Mensage = QStringLiteral("Data maior que a data final da validade do AIDF");
    } else {
        r.Value = true;
        return r;
    }
    r.HasError = true;
    return r;
}

void TListaAidfs::SetObject(qsizetype aIndex, TAidfDto *aItem)
{
    if (Items(aIndex) == aItem) {
        return;
    }
    Delete(aIndex);
    Insert(aIndex, aItem);
}
