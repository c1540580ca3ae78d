#include "accountingexport/uDtoIIV.h"

#include <QDateTime>
#include <QTime>

TIivDto::TIivDto(bool EmpresaEhSimples)
{
    Clear();
    fEmpresaEhSimples = EmpresaEhSimples;
}

std::unique_ptr<QStringList> TIivDto::GetRegistros()
{
    const bool comMotivo = !Motivo.isEmpty();
    QString s = QStringLiteral("IIV");
    s += GetStrFortes(Estabelecimento);                                          // 1
    s += GetStrFortes(QDateTime(Data, QTime(0, 0)), QStringLiteral("yyyymmdd")); // 2
    s += GetStrFortes(Produto);                                                  // 3
    s += GetStrFortes(Quantidade, 2);                                            // 4
    s += GetStrFortes(Unidade);                                                  // 5
    s += GetStrFortes(ValorUnitario, 2);                                         // 6
    s += GetStrFortes(Motivo);                                                   // 7
    s += GetStrFortes(Csta, comMotivo);                                          // 8
    s += GetStrFortes(Cstb, comMotivo);                                          // 9
    s += GetStrFortes(BaseCalculoIcms, 2);                                       // 10
    s += GetStrFortes(AliquotaIcms, 2);                                          // 11
    s += GetStrFortes(ValorIcms, 2);                                             // 12
    s += GetStrFortes(ValorImpostoRenda, 2);                                     // 13
    s += GetStrFortes(qint64(CodSitTribCSOSN), fEmpresaEhSimples);               // 14
    s += GetStrFortes(qint64(CSOSN), fEmpresaEhSimples);                         // 15
    return std::make_unique<QStringList>(QStringList{s});
}

void TIivDto::Clear()
{
    Estabelecimento.clear();
    Data = QDate();
    Produto = 0;
    Quantidade = Currency();
    Unidade.clear();
    ValorUnitario = Currency();
    Motivo.clear();
    Csta.clear();
    Cstb.clear();
    BaseCalculoIcms = Currency();
    AliquotaIcms = Currency();
    ValorIcms = Currency();
    ValorImpostoRenda = Currency();
    CodSitTribCSOSN = -1;
    CSOSN = -1;
}

std::unique_ptr<UBaseFortes::TBaseFortesDto> TIivDto::Create() const
{
    return std::make_unique<TIivDto>(fEmpresaEhSimples);
}
