// The DPOS card-payment client: the driver library that the TEF section names, loaded for the
// length of one operation, fed with fixed-width zero-terminated 8-bit texts, its result codes
// checked, its receipts read from the folder where it writes them and the card data of the
// last transaction read from its transaction log.
#pragma once

#include "devices/UBibliotecaDinamica.h"
#include "devices/UTEF.h"

#include <QStringList>
#include <memory>

class TDPOS : public ATEF
{
public:
    TDPOS();
    ~TDPOS() override;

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

    // Loads the library of the TEF setting "BibliotecaDPOS" and looks up its exports; false
    // when it cannot be loaded, and then every export counts as missing.
    bool CarregaDLLDPOS();
    void LiberaDLLDPOS();

    // The result code of the last library call.
    int Retorno() const { return nRetorno; }
    // The library's card-brand code as the NFC-e code (99 for a brand the NFC-e has no code for).
    static int BandeiraNFCe(int codigoBiblioteca);

    // The authorising networks, "code=name", looked up by their four-character code.
    QStringList TabelaRedesAut;

private:
    struct TExportacoes;

    // Code 11 raises "Transação não efetuada."; every other code passes.
    void VerificaRetorno(int codigo);
    void GetDadosTransacao();
    // The receipt file of a control number; empty (and logged) when the number is not 1 to 6
    // digits or no receipt folder is set.
    QString ArquivoComprovante(const QString &numeroControle) const;
    QString ArquivoUltimo() const;
    template <class F> auto ComBiblioteca(const char *operacao, F &&trabalho);

    int nRetorno = 0;
    Currency vDesconto;
    QString sNumeroAutorizacao;
    int nBandeira = 0;
    QString sCnpj;
    QString sBinCartao;
    QString sInstituicaoFinanceira;
    QString sDonoCartao;
    QString sDataExpiracao;
    QString sUltimosQuatroDigitos;

    TBibliotecaDinamica m_biblioteca;
    std::unique_ptr<TExportacoes> m_fn;
};
