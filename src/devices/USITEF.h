// The SiTef card-payment client: our CliSiTef layer configured from the settings, the answers
// the system gives to the client's dialogue (fields it fills itself, the menu and field dialogs,
// messages, the wait with its cancel), and each client operation mapped onto the layer.
#pragma once

#include "devices/UCliSiTef.h"
#include "devices/UTEF.h"

#include <QStringList>
#include <memory>
#include <optional>

class TConexao;

class TSITEF : public ATEF, private ICliSiTefEventos
{
public:
    explicit TSITEF(TConexao &conexao);
    ~TSITEF() override;

    void LerComprovante(QString &Texto) override;
    bool InicializaDia() override;
    bool FinalizaDia() override;
    bool EfetuaTransacao(TTransacao &Transacao) override;
    bool Confirmacao(TTipoTransacao Tipo, const QString &NumeroControle) override;
    bool FinalizaTransacao() override;
    bool CancelarOperacao() override;
    Currency GetDesconto() override;
    TDadosNFCe GetDadosNFCe() override;
    bool CancelamentoPagamento(const QString &NumeroControle) override;
    bool TransacaoResumoVendas(const QString &NumeroControle) override;
    bool ConsultaParcelas(const QString &NumeroControle) override;
    bool ReimpressaoCupom() override;
    bool IdentificacaoAutomacaoComercial(const QString &NomeAutomacao, const QString &VersaoAutomacao) override;
    bool TransacaoResgatePremio(int COO, const QString &NumeroControle) override;
    QStringList GetImpressao(const QString &NumeroControle) override;
    bool AguardandoPinpad() override;
    // Each document of the file with a transaction not yet confirmed is confirmed when the sale
    // of its transactions was committed and undone otherwise; a transaction filed without its
    // document is left as it is.
    void RetomarPendentes(const std::function<bool(const TTransacaoEfetuada &)> &vendaGravada,
                          const std::function<bool(const TTransacaoEfetuada &)> &indecisa = {}) override;

    TCliSiTef &CliSiTef() { return *fCliSiTef; }
    // The authorising networks, "code=name", by five-digit code.
    QStringList TabelaRedesAut;

private:
    // The client's dialogue.
    void ExibeMenu(const QString &Titulo, const QStringList &Opcoes, int &ItemSelecionado, bool &VoltarMenu) override;
    void ObtemCampo(const QString &Titulo, int TamanhoMinimo, int TamanhoMaximo, int TipoCampo, TOperacaoCampo Operacao,
                    QString &Resposta, bool &Digitado, bool &VoltarMenu) override;
    int ExibeMsg(TOperacaoMensagem Operacao, const QString &Mensagem) override;
    void AguardaResp(const QString &Arquivo, int SegundosTimeOut, bool &Interromper) override;
    bool ImprimeVia(int Via, const QStringList &Linhas) override;

    bool Administrativa(int operacao, bool reimpressaoOuCancelamento);
    QString NomeRede(const QString &codigo) const;

    TConexao &m_conexao;
    std::unique_ptr<TCliSiTef> fCliSiTef;
    std::optional<TRespostaCliSiTef> RespostaTEF; // of the last approved transaction
    QStringList RelatorioTEF;
    int nQtdeParcela = 0;
    QString sData;
    bool bReimpCancel = false;
    bool bCancelado = false;
    bool bPinPad = false;
};
