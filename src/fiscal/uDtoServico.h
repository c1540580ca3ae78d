// The service document in memory: one header row of servicos owning its service items, the
// hand-over of a sale's services to the municipal service invoice exchange.
#pragma once

#include "core/Currency.h"
#include "core/DateHelpers.h"
#include "fiscal/uDtoServicoItens.h"

#include <QDate>
#include <QString>
#include <QtGlobal>
#include <memory>

// The header's plain values, which Clear resets and Clone copies together.
struct TServicoCampos
{
    int IdServico = 0;
    qint64 IdVenda = 0;
    int IdPessoa = 0;
    QString Bairro;
    QString Logradouro;
    QString Numero;
    QString Codcidade;
    QString ModoServ;
    QDate DtEmissao = Datas::ZeroDate();
    QDate DtPrestacao = Datas::ZeroDate();
    QString Especie;
    QString Serie;
    QString ChaveNFe;
    QString FContinuo;
    QString StatusRps; // "A" waiting, "E" sent, "R" received, "C" cancelled
    QString Cancelado;
    QString MotivoCancelamento;
    Currency VTotal;
    QString CodServio;
    Currency VRecTribCofins;
    Currency VRecTribPis;
    Currency VRecTribCsl;
    Currency VRecTribIrpj;
    Currency VCofinsRetFonte;
    Currency VPisRetFonte;
    Currency VCslRetFonte;
    Currency VIrpjRetFonte;
    Currency VInssRetFonte;
    Currency VIrrfRetFonte;
    QString AMIDF;
    QString Obs;
    Currency VSus;
    QString IssRetido;
};

class TServico : public TServicoCampos
{
public:
    TServico() = default;
    TServico(const TServico &) = delete;
    TServico &operator=(const TServico &) = delete;

    // Every field empty, 0 or the zero date; the items freed.
    void Clear();
    // A new document with every value and a copy of every item.
    std::unique_ptr<TServico> Clone() const;

    TListaServicoItem Itens;
};
