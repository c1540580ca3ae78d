// The SAT driver for a SAT device on the workstation: the maker's library, loaded by the absolute
// path of the settings, is called with the standard SAT function set; the driver fills the CF-e
// from the sale record, archives what it sends and receives, and reads the device's
// "|"-separated replies (the coupons in them Base64).
#pragma once

#include "devices/USat.h"

#include <memory>

class TSatBiblioteca;

class TSatACBr : public TSat
{
public:
    explicit TSatACBr(TCriacao c);
    ~TSatACBr() override;

    static ISat GetInstance();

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

    // How a reply's fields are placed: the common form, a sale or cancellation, a log.
    enum TFormaResposta { frPadrao, frVenda, frLog };
    // The device's reply text read into a reply record; an empty text gives code 0 with the
    // session that was asked. A code that is no number raises ESat.
    static TResposta LerResposta(const QString &aTexto, TFormaResposta aForma, int aSessao);

private:
    // Loads the library when needed.
    TSatBiblioteca &Biblioteca();
    QByteArray Codificar(const QString &aTexto) const;
    QString Decodificar(const QByteArray &aBytes) const;
    // Keeps the reply, logs the operation (secrets blanked) and returns the reply's code.
    int Guardar(const char *aOperacao, int aSessao, const QByteArray &aResposta, TFormaResposta aForma);
    QString CodigoEMensagem() const;

    std::unique_ptr<TSatBiblioteca> m_biblioteca;
    TResposta m_resposta;
};
