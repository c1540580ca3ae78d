// A SAT driver of the tests: it records the operations it is asked for, keeps the records it is
// configured with, and answers with what the test set.
#pragma once

#include "devices/USat.h"

#include <QStringList>
#include <memory>

class SatTeste : public TSat
{
public:
    explicit SatTeste(TCriacao c) : TSat(c) { ++Criados; }
    // Built as any code outside a GetInstance would: the base refuses.
    SatTeste() : TSat() {}

    static ISat GetInstance() { return ObterInstancia<SatTeste>(); }
    static inline int Criados = 0;

    QStringList Chamadas;
    TConfigSat ConfigSat;
    TConfigRede ConfigRede;
    TConfigImpressao ConfigImpressao;
    bool FalharIniciar = false;
    TResposta Resposta;
    std::unique_ptr<TSatStatus> Status;

    bool Ativo() override { return anotar("Ativo"), true; }
    QString AtualizarSoftwareSAT() override { return anotar("AtualizarSoftwareSAT"), QStringLiteral("06000 ok"); }
    bool Cancelar(const QString &) override { return anotar("Cancelar"), false; }
    QString ConsultarNumeroSessao(int) override { return anotar("ConsultarNumeroSessao"), QString(); }
    QString ConsultarSat() override { return anotar("ConsultarSat"), QStringLiteral("08000 SAT em operação"); }
    bool EnviarVenda(TSATDto *) override { return anotar("EnviarVenda"), false; }
    std::unique_ptr<TConfigImpressao> GetConfigImpressao() override
    {
        return std::make_unique<TConfigImpressao>(ConfigImpressao);
    }
    std::unique_ptr<TConfigRede> GetConfigRede() override { return std::make_unique<TConfigRede>(ConfigRede); }
    std::unique_ptr<TConfigSat> GetConfigSat() override { return std::make_unique<TConfigSat>(ConfigSat); }
    std::unique_ptr<TSatStatus> GetStatusOperacional() override
    {
        anotar("GetStatusOperacional");
        return Status ? std::make_unique<TSatStatus>(*Status) : nullptr;
    }
    bool Iniciar() override
    {
        anotar("Iniciar");
        if (FalharIniciar) {
            throw ESatTesteFalha();
        }
        bIntegradorAtivo = true;
        return false; // the factory does not look at it
    }
    bool TesteFimAFim() override { return anotar("TesteFimAFim"), false; }
    bool TrocarCodigoAtivacao(TSatTipoCodigo, const QString &, const QString &) override
    {
        return anotar("TrocarCodigoAtivacao"), false;
    }
    bool Parar() override { return anotar("Parar"), true; }
    std::unique_ptr<TResposta> GetResposta() override { return std::make_unique<TResposta>(Resposta); }
    bool EnviarPagamento(const QString &, const QString &, const QString &, Currency, Currency, QString &) override
    {
        return false;
    }
    bool VerificarStatusValidador(const QString &, QString &) override { return false; }
    bool EnviarStatusValidador(const QString &, const QString &, const QString &, const QString &, const QString &,
                               const QString &, const QString &, const QString &, Currency, const QString &,
                               const QString &, QString &) override
    {
        return false;
    }
    bool RespostaFiscal(const QString &, const QString &, const QString &, const QString &, const QString &,
                        const QString &, const QString &, const QString &, QString &) override
    {
        return false;
    }
    TRespVPFE *GetRespVPFE() override { return &RespVPFE; }
    TReturnList<QString> GetXMLsPeriodo(const QDate &, const QDate &) override { return {}; }
    void AssociarAssinatura(const QString &, const QString &, const QString &) override {}
    void Ativar(const QString &, int) override {}
    void BloquearSat() override { anotar("BloquearSat"); }
    void DesbloquearSat() override { anotar("DesbloquearSat"); }
    void ComunicarSertificado(const QString &arquivo) override { anotar("ComunicarSertificado " + arquivo); }
    void ExtrairLogs(const QString &arquivo) override { anotar("ExtrairLogs " + arquivo); }
    void GerarXMLInterfaceRede(const QString &) override {}
    void LerXMLInterfaceRede(const QString &) override {}
    void ImprimirCFe(const QString &) override {}
    void ImprimirCFeCancelado(const QString &) override {}
    void SetConfigImpressao(const TConfigImpressao *c) override
    {
        anotar("SetConfigImpressao");
        ConfigImpressao = *c;
    }
    void SetConfigRede(const TConfigRede *c) override
    {
        anotar("SetConfigRede");
        ConfigRede = *c;
    }
    void SetConfigSat(const TConfigSat *c) override
    {
        anotar("SetConfigSat");
        ConfigSat = *c;
    }

    bool Ativado() const { return bIntegradorAtivo; }

    struct ESatTesteFalha : std::exception
    {
        const char *what() const noexcept override { return "o equipamento não respondeu"; }
    };

private:
    void anotar(const QString &operacao) { Chamadas << operacao; }
};
