// A stand-in of the card-payment client for the receipt tests: scripted receipt lines and
// answers, and the calls it received.
#pragma once

#include "core/Currency.h"
#include "devices/UTEF.h"

#include <QString>
#include <QStringList>

class TTefRoteiro : public ATEF
{
public:
    QStringList Comprovante;
    bool RespostaReimpressao = true;
    bool RespostaCancelamento = true;
    QStringList Chamadas;

    void LerComprovante(QString &) override {}
    bool InicializaDia() override { return true; }
    bool FinalizaDia() override { return true; }
    bool EfetuaTransacao(TTransacao &) override { return false; }
    bool Confirmacao(TTipoTransacao, const QString &) override { return true; }
    bool FinalizaTransacao() override
    {
        Chamadas << QStringLiteral("FinalizaTransacao");
        return true;
    }
    bool CancelarOperacao() override { return true; }
    Currency GetDesconto() override { return Currency(); }
    TDadosNFCe GetDadosNFCe() override { return TDadosNFCe(); }
    bool CancelamentoPagamento(const QString &nc) override
    {
        Chamadas << QStringLiteral("CancelamentoPagamento(") + nc + QStringLiteral(")");
        return RespostaCancelamento;
    }
    bool TransacaoResumoVendas(const QString &) override { return false; }
    bool ConsultaParcelas(const QString &) override { return false; }
    bool ReimpressaoCupom() override
    {
        Chamadas << QStringLiteral("ReimpressaoCupom");
        return RespostaReimpressao;
    }
    bool IdentificacaoAutomacaoComercial(const QString &, const QString &) override { return true; }
    bool TransacaoResgatePremio(int, const QString &) override { return false; }
    QStringList GetImpressao(const QString &nc) override
    {
        Chamadas << QStringLiteral("GetImpressao(") + nc + QStringLiteral(")");
        return Comprovante;
    }
    bool AguardandoPinpad() override { return false; }
};
