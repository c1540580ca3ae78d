// The movement writer: holds one fiscal movement header over the shared connection, builds it
// from a sale or lets a screen fill it, adds items with their taxes worked out from the
// product's tax columns, and keeps the header totals; then stores it with its items and
// referenced documents (numbering NF-e and NFC-e from their authorisation), loads, puts into
// effect and cancels stored movements. Nothing here commits: every statement runs in the
// caller's transaction. Another table access of the same class name lives in unit
// Blo.Movimentacao: each sits in the namespace of its unit.
#pragma once

#include "core/UConstantes.h"
#include "core/uReturnCustom.h"
#include "fiscal/uDtoMovimentacao.h"
#include "fiscal/uDtoVenda.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

class TConexao;

namespace uBloMovimentacao {

// The tax columns of the products of an NFC-e read ahead, before its store writes anything,
// together with whether the nature of operation `idNatOp` exists, in one exchange: the close's
// NFC-e checks take what they need from it, and the movement built from the sale moments later
// takes its products' columns from here instead of asking again. Lives for one close on one
// connection and this thread; the movement asks for it by its connection. Raises Exception when
// the read fails.
class TProdutosDaNota
{
public:
    TProdutosDaNota(TConexao &conexao, const QList<qint64> &ids, int idNatOp);
    ~TProdutosDaNota();
    TProdutosDaNota(const TProdutosDaNota &) = delete;
    TProdutosDaNota &operator=(const TProdutosDaNota &) = delete;

    // By key; a key without a product is missing. Each record also holds the product's "nome".
    const QHash<qint64, QSqlRecord> &Produtos() const { return fProdutos; }
    // Whether the nature of operation exists; none when no product was read (nothing asked).
    std::optional<bool> NatOpCadastrada() const { return fNatOp; }
    int IdNatOp() const { return fIdNatOp; }
    // The one alive for `conexao` on this thread, covering every key of `ids`; null when none.
    static const TProdutosDaNota *Para(const TConexao &conexao, const QList<qint64> &ids);

private:
    const TConexao *fConexao;
    QHash<qint64, QSqlRecord> fProdutos;
    QList<qint64> fPedidos;
    int fIdNatOp;
    std::optional<bool> fNatOp;
};

class TMovimentacaoBlo
{
public:
    // Raises EParamError "Informe um conector" without a connection.
    explicit TMovimentacaoBlo(TConexao *conector);
    // As above, then SetVenda; a failure is raised as Exception with its message.
    TMovimentacaoBlo(TConexao *conector, TTipoNota tipo, const TVendaDto *venda);
    TMovimentacaoBlo(const TMovimentacaoBlo &) = delete;
    TMovimentacaoBlo &operator=(const TMovimentacaoBlo &) = delete;

    TMovimentacao *Registro() const { return fRegistro; }
    // Clears the current header, then writes `registro` (which stays its caller's) from now on.
    void SetRegistro(TMovimentacao *registro);
    // The header, its items and referenced documents cleared.
    void Clear();

    // The member whose code is TpNota; none for a code outside the table.
    std::optional<TTipoNota> Tipo() const;
    void SetTipo(TTipoNota tipo);
    std::optional<TModoMov> Modo() const;
    void SetModo(TModoMov modo);
    void SetFinalidade(TFinNFe finalidade);

    // The whole header and its items from a sale: services and cancelled items skipped. On a
    // failing item the header is cleared and that item's failure returned. EParamError
    // "Informe a venda" without a sale; the calculator's EParamError passes out.
    TReturnBoolean SetVenda(const TVendaDto *venda, TTipoNota tipo);
    // Completes the item's taxes from its product (read with a bound key) and appends it (the
    // header owns it from then on); Value is its index. On a refused CST or CFOP nothing is
    // appended and the caller still owns the item.
    TReturnInteger AddItem(TItemMovimentacaoDto *item);
    // The header totals again from the items that are not cancelled.
    void CalcularTotais();

    // Stores Registro: an NF-e or NFC-e without a number takes the next one of the first
    // authorisation of its species with numbers left (its row locked until the caller
    // commits or rolls back, so two workstations never take one number) and gets its access
    // key; a CF-e takes the authorisation only. The sale's earlier movements are cancelled,
    // then header, items and referenced documents inserted and the authorisation's last
    // number raised (never lowered). On failure HasError and "TMovimentacaoBlo: " with the
    // cause; what was written stays for the caller to roll back.
    TReturnBoolean Gravar();
    // The sale of Registro was first stored in the caller's open transaction (its key is new,
    // never committed): no movement can name it yet, so the next Gravar neither looks for its
    // earlier movements nor cancels them. Gravar and Clear forget it.
    void SetVendaSemMovimentos(bool semMovimentos) { fVendaSemMovimentos = semMovimentos; }
    // The next Gravar stores Registro being assembled for Efetivar to put in effect. The stock
    // rows of the sale's earlier movements in effect, which it takes back, are then locked
    // together with its items' products, in one product order. Gravar and Clear forget it.
    void SetEfetivarDepois(bool depois) { fEfetivarDepois = depois; }
    // The next Gravar of an NF-e draft takes the authorisation and series but no number and no
    // key: the emission numbers it (a draft deleted or never emitted leaves no number to void).
    void SetNumerarNaEmissao(bool naEmissao) { fNumerarNaEmissao = naEmissao; }
    // The next Gravar of an NF-e or NFC-e without a number takes its series (with the series'
    // checks) but leaves the number and key to TomarNumero, the caller's last step before its
    // commit: the series row is then held only from that step to the commit. Gravar and Clear
    // forget it.
    void SetNumerarNoFim(bool noFim) { fNumerarNoFim = noFim; }
    // The number Gravar left (nothing when it left none): the series raised by one atomic
    // statement, the key made and both written on the stored movement, in the caller's
    // transaction. Raises Exception when the series has no number left or the server refuses.
    void TomarNumero();
    // Whether Registro's number is still free in its authorisation.
    TReturnBoolean CanInsertInvoice();
    // Registro cleared and refilled from the stored movement and its items (in item order,
    // with the product's name and unit); referenced documents are not loaded. An id without
    // a movement leaves it cleared. EParamError for a negative id.
    TMovimentacao *Select(qint64 id);
    // The stored movement in effect (state "E"); the stock triggers apply its items.
    void Finalizar(qint64 id);
    // Registro, stored by Gravar while being assembled, put in effect as the last step of the
    // caller's unit: the stock rows of its items' products and their components locked in
    // product order by one statement, then its state set to "E" (the trigger of that update moves
    // the stock, one row per product). A close that writes everything else first holds those
    // rows only for its last statement and the commit.
    void Efetivar();
    // The stored movement of Registro cancelled as a counter sale without number, key or
    // authorisation; its number goes back to the authorisation only when it was the last and
    // `devolverNumero` (a note that left the shop keeps its number spent). A movement stored as
    // denied stays as it is.
    void Cancelar(bool devolverNumero = true);
    // Cancels by key and number; Value the first such movement's id. A number without a key
    // cancels only the company's own NF-e and NFC-e of that number, of the series when it is
    // given. HasError when both are empty or nothing matches.
    TReturnInt64 Cancelar(const QString &chave, int numero, const QString &serie = QString());

    // The workstation's clock for the movement date and time; the system clock when empty.
    using TRelogio = std::function<QDateTime()>;
    void SetRelogio(TRelogio relogio) { fRelogio = std::move(relogio); }

private:
    void Numerar(TTipoNota tipo, bool semNumero = false);
    // Registro's access key from its number, series and dates (a random numeric code).
    void GerarChave(TTipoNota tipo);
    // The series of a note numbered at the end of the store, with its checks, kept for the
    // session; the next number of Registro's series taken (0 when that series is not as Registro
    // names it any more, or has no number left).
    void escolherSerie(TTipoNota tipo);
    qint64 subirSerie();
    // The select list and table of the products' tax columns for Registro's kind of note.
    QString ColunasProduto() const;
    // The select list and table of the products' tax columns, the CFOP among them for a coupon
    // (NFC-e, CF-e), and `extras` after them.
    static QString ColunasProduto(bool cupom, const QString &extras = QString());
    friend class TProdutosDaNota;
    // Those columns of the products of the keys, by key; a key without a product is missing.
    // Taken from the close's read-ahead (TProdutosDaNota) when one covers them.
    QHash<qint64, QSqlRecord> LerProdutos(const QList<qint64> &ids) const;
    // The rows of `colunas` (a select list and its table) for the keys, by key; `antes`: the
    // values of the markers in the select list.
    static QHash<qint64, QSqlRecord> LerColunasProdutos(TConexao &conexao, const QString &colunas,
                                                        const QList<qint64> &ids, const QVariantList &antes);
    // AddItem with its product's columns already read; null when there is no such product.
    TReturnInteger AddItem(TItemMovimentacaoDto *item, const QSqlRecord *produto);

    TConexao *fConector;
    TRelogio fRelogio;
    std::unique_ptr<TMovimentacao> fProprio;
    TMovimentacao *fRegistro;
    bool fVendaSemMovimentos = false;
    bool fEfetivarDepois = false;
    bool fNumerarNaEmissao = false;
    bool fNumerarNoFim = false;
    bool fNumeroPendente = false;
    // Products read for the items being made and found without a composition (the next store's
    // stock lock needs not ask their components again).
    mutable QSet<qint64> fSemComposicao;
    // The same, kept by the last Gravar for Efetivar.
    QSet<qint64> fSemComposicaoGravado;
};

} // namespace uBloMovimentacao
