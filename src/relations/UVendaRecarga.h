// The sale of one top-up as the sale screen runs it, free of widgets: the typed phone number,
// the checks, the timed question, the sale at the network, the wait for the pending state, the
// confirmation, the paid receivable with its cash-book row in one unit of work, and the receipt.
#pragma once

#include "relations/URecargaOnline.h"

#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class TDM1;
class AMiniImpressora;

class TVendaRecarga
{
public:
    // How an attempt ends for the screens.
    enum class TFim {
        Continua,        // the sale screen stays open for another try
        FechaTela,       // the sale screen closes
        FechaTelaELista, // the sale screen and the plan list close
    };

    TVendaRecarga(TDM1 &dm, TRegargaOnline &recarga);
    ~TVendaRecarga();
    TVendaRecarga(const TVendaRecarga &) = delete;
    TVendaRecarga &operator=(const TVendaRecarga &) = delete;

    // Set before Preparar: the plan (owned by the product answer), the model (mrPIN or
    // mrOnline), the operator's name and the title of the messages.
    const TRVProduto *Produto = nullptr;
    TModeloRecarga ModeloRecarga = TModeloRecarga::mrOnline;
    QString Operadora;
    QString Titulo = QStringLiteral("Venda de Recarga");
    // Waits between the status queries; tests pass one that does not sleep.
    std::function<void(int ms)> Esperar;

    // Creates the sale request of the model. Raises "Informe o produto" without a plan.
    void Preparar();
    // Whether the value may be typed, and the value shown at first (pt-BR, two decimals).
    bool ValorEditavel() const;
    QString ValorInicial() const;

    // The phone digits: at most 11; "(__)_____-____" filled as typed.
    const QString &Telefone() const { return m_telefone; }
    void AddDigito(QChar digito);
    void ApagarDigito();
    QString TelefoneFormatado() const;

    // The whole sale with the value as typed.
    TFim Vender(const QString &valorTexto);

    // What the last attempt got from the network (none before).
    const TRVRetornoVenda *UltimaVenda() const { return m_venda.get(); }
    TRVVenda *Pedido() const { return m_pedido.get(); }

    // The purchase number whose confirmation got no answer, while its status is not known.
    std::optional<int> CompraPendente() const
    {
        return m_pendente ? std::optional<int>(m_pendente->Compra) : std::nullopt;
    }
    // The message of a confirmation left without answer, naming the purchase.
    static QString MensagemPendente(int compra);

    // The receipt's lines into a printer (48 columns).
    void MontarComprovante(AMiniImpressora &imp, const TRVRetornoVenda &venda, Currency valor) const;

private:
    struct TPendente
    {
        int Compra = 0;
        Currency Valor;
    };
    // The confirmation of the current purchase and what follows it.
    TFim confirmar(Currency valor);
    // The receivable (once per purchase), the message and the receipt of a confirmed top-up.
    TFim concluir(Currency valor);
    // Asks the network the status of the pending purchase; an end of the attempt, or none when
    // a new sale may follow (the purchase was not sold).
    std::optional<TFim> resolverPendente();
    // The paid receivable and its cash-book row; true when committed.
    bool lancarConta(Currency valor);
    void imprimir(Currency valor);

    TDM1 &m_dm;
    TRegargaOnline &m_recarga;
    std::unique_ptr<TRVVenda> m_pedido;
    std::unique_ptr<TRVRetornoVenda> m_venda;
    QString m_telefone;
    std::optional<TPendente> m_pendente;
    QSet<int> m_lancadas;
};
