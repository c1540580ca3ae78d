// The stock held on one date as the accounting system's inventory file: the register records
// of the listed products, one "IIV" record per line of the list and the trailer. Also the
// query that proposes the list and the checks that turn the edited rows into it.
#pragma once

#include "accountingexport/uDtoIIV.h"
#include "core/Currency.h"
#include "core/uObjList.h"
#include "core/uReturnCustom.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

class TConexao;
class TCAB;
class TGRP;
class TUND;
class TNOP;
class TPRO;
class TIIV;

// One row of the inventory grid.
struct TLinhaInventario
{
    qint64 IdProduto = 0;
    QString Nome;
    QString Unidade;
    QString CstIcms;
    Currency Estoque;
    Currency ValorUn;
    Currency Aliquota;
    // ValorUn x Estoque and Aliquota / 100 x that base, each rounded to cents by the ABNT rule.
    Currency BaseCalculo() const;
    Currency Valor() const;
};

namespace EstoqueFortes {

// The products with stock above zero on `data`, by product key. `codigos`: the chosen ICMS codes
// (CST or CSOSN); with `cstCadastro` they filter the product's own code, without it only the
// movement items of those codes count towards the stock. `precoCusto`: the purchase price plus
// one entry item's freight, expenses and IPI per unit instead of the purchase price alone.
QList<TLinhaInventario> FiltrarInventario(TConexao &conexao, const QDate &data, const QStringList &codigos,
                                          bool cstCadastro, bool precoCusto);

// The inventory list of the rows, or the message of the first row whose value or stock is not
// above zero. The establishment is characters 9 to 12 of `cnpj`. `empresaEhSimples`: the stored
// codes are CSOSNs (RegimeICMS::UsaCST false: CRT 1 and 4), written in the records' CSOSN fields.
TReturnObjLst<TIivDto> MontarListaIIV(const QList<TLinhaInventario> &linhas, bool empresaEhSimples, const QString &cnpj,
                                      const QDate &data, const QString &motivo);

// Sum of the rows' bases.
Currency Total(const QList<TLinhaInventario> &linhas);

} // namespace EstoqueFortes

class TEstoqueFortes : public QStringList
{
public:
    explicit TEstoqueFortes(TConexao &conexao);
    ~TEstoqueFortes();
    TEstoqueFortes(const TEstoqueFortes &) = delete;
    TEstoqueFortes &operator=(const TEstoqueFortes &) = delete;

    std::unique_ptr<TCAB> CAB;
    std::unique_ptr<TGRP> GRP;
    std::unique_ptr<TUND> UND;
    std::unique_ptr<TNOP> NOP;
    std::unique_ptr<TPRO> PRO;
    std::unique_ptr<TIIV> IIV;

    QString NomeSistemaOrigem;
    QString CodigoFortes; // goes into the file name: letters, digits, "-" and "_" only
    QString Comentario;
    QDate DataInicio;
    QDate DataFim;
    int PausaInicio = 1000;
    int PausaPasso = 600;
    // The errors of the last Salvar.
    QStringList Erros;

    void SetListaIIV(const TObjLst<TIivDto> *lista) { fLstIIV = lista; }
    // Writes the file into `Caminho` (ending with a separator) and shows the outcome: the file's
    // path, empty on errors (then "fortes.txt" in the log folder holds them).
    QString Salvar(const QString &Caminho);

private:
    const TObjLst<TIivDto> *fLstIIV = nullptr;
};
