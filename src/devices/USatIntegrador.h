// The SAT driver for the MF-e scheme: the fiscal equipment is reached through the MF-e
// integrator program by its input and output folders (TIntegrador). The driver maps a sale as
// the device driver does, archives what goes and comes, keeps the reply of its last operation
// and never raises from the operations that talk to the integrator: a failure is the reply's
// message. TSatIntegradorStatus reads the integrator's reply fields.
#pragma once

#include "devices/USat.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TSatIntegradorStatus
{
public:
    // Fields 0 session, 1 code, 2 message.
    static std::unique_ptr<TResposta> RetornoPadrao(const QStringList &aCampos);
    // Fields 0 session, 1 code, 2 error code, 3 message, 6 the coupon in Base64 (decoded when
    // the code is 6000 or 7000).
    static std::unique_ptr<TResposta> RetornoVendaCancelamento(const QStringList &aCampos);
    // Fields 0 session, 1 code, 2 message, 5 the log in Base64 (decoded on 15000).
    static std::unique_ptr<TResposta> RetornoExtrairLog(const QStringList &aCampos);
    // At least 28 fields; fewer give an empty status.
    static std::unique_ptr<TSatStatus> RetornoStatusOperacional(const QStringList &aCampos);
};

class TSatIntegrador : public TSat
{
public:
    explicit TSatIntegrador(TCriacao c);
    ~TSatIntegrador() override;

    static ISat GetInstance();

    // Milliseconds the integrator has to answer each request.
    void SetTempoEspera(int aMilissegundos);

    bool Ativo() override;
    QString AtualizarSoftwareSAT() override;
    bool Cancelar(const QString &NomeArquivo) override;
    QString ConsultarNumeroSessao(int Numero) override;
    QString ConsultarSat() override;
    bool EnviarVenda(TSATDto *Venda) override;
    int ConsultarVendaDaSessao(int Numero, TSATDto *Venda) override;
    std::unique_ptr<TConfigImpressao> GetConfigImpressao() override;
    std::unique_ptr<TConfigRede> GetConfigRede() override;
    std::unique_ptr<TConfigSat> GetConfigSat() override;
    std::unique_ptr<TSatStatus> GetStatusOperacional() override;
    bool Iniciar() override;
    bool TesteFimAFim() override;
    bool TrocarCodigoAtivacao(TSatTipoCodigo Tipo, const QString &CodigoAtual, const QString &NovoCodigo) override;
    bool Parar() override;
    std::unique_ptr<TResposta> GetResposta() override;
    void AssociarAssinatura(const QString &CNPJEmitente, const QString &CNPJSoftwareHouse,
                            const QString &Assinatura) override;
    void Ativar(const QString &CNPJEmitente, int UFEmitente) override;
    void BloquearSat() override;
    void DesbloquearSat() override;
    void ComunicarSertificado(const QString &NomeArquivo) override;
    void ExtrairLogs(const QString &NomeArquivo) override;
    void GerarXMLInterfaceRede(const QString &NomeArquivo) override;
    void LerXMLInterfaceRede(const QString &NomeArquivo) override;
    void ImprimirCFe(const QString &NomeArquivo) override;
    void ImprimirCFeCancelado(const QString &NomeArquivo) override;
    void SetConfigImpressao(const TConfigImpressao *Configuracoes) override;
    void SetConfigRede(const TConfigRede *Configuracoes) override;
    void SetConfigSat(const TConfigSat *Configuracoes) override;

private:
    // Sends one equipment method with the session and the activation code in front of its
    // parameters; the reply's fields (none when nothing came back in time).
    QStringList Chamar(const char *aMetodo, int aSessao, const QList<QPair<QString, QString>> &aParametros,
                       bool aDadosXML = false);
    // Runs an operation that must not raise: a failure becomes Resposta's message.
    bool Proteger(const std::function<bool()> &aOperacao);
    QString CodigoEMensagem() const;
    void NovaResposta(std::unique_ptr<TResposta> aResposta);

    std::unique_ptr<TResposta> Resposta;
};
