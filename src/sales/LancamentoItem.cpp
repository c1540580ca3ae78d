#include "sales/LancamentoItem.h"

#include "core/Exception.h"
#include "core/NumberText.h"
#include "core/TextHelpers.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "core/UConstantes.h"
#include "core/UMensagens.h"
#include "core/UValidadores.h"
#include "devices/UTEF.h"
#include "fiscal/uDtoItensVenda.h"
#include "fiscal/uDtoVenda.h"
#include "registries/uDtoPessoa.h"
#include "registries/uDtoPreco.h"
#include "registries/uDtoProduto.h"
#include "sales/UBalanca.h"
#include "stock/uEstoque.h"

#include <QDate>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

using uDtoItensVenda::TItemVendaDto;

namespace {

// A number before "*" or "/": the decimal comma, points ignored, read exactly.
Currency LancamentoItem_Numero(const QString &texto)
{
    QString t = texto.trimmed();
    t.remove(QLatin1Char('.'));
    bool ok = false;
    const Currency v = Currency::fromBrazilian(t, &ok);
    if (!ok || t.isEmpty()) {
        throw EConvertError(QStringLiteral("'%1' não é um valor monetário válido").arg(texto));
    }
    return v;
}

// The most a sale's item holds: itens_vendas.qtde is DECIMAL(9,3).
const Currency LancamentoItem_QtdeMaxima = Currency::fromRaw(Q_INT64_C(9999999990));

// A quantity the item can hold, or the cashier is told why not before anything is added.
void LancamentoItem_ConferirQtde(const Currency &qtde)
{
    if (qtde > LancamentoItem_QtdeMaxima) {
        throw Exception(QStringLiteral("Quantidade inválida: %1 passa do máximo de %2 por item.")
                            .arg(qtde.toBrazilian(3), LancamentoItem_QtdeMaxima.toBrazilian(3)));
    }
}

// The label's value field: digits only.
Currency LancamentoItem_Campo(const QString &campo)
{
    bool ok = false;
    const qint64 n = campo.toLongLong(&ok);
    if (!ok || n < 0) {
        throw EConvertError(QStringLiteral("'%1' não é um valor inteiro válido.").arg(campo));
    }
    return Currency(n);
}

QString LancamentoItem_Dinheiro(const Currency &v)
{
    return v.toBrazilian(2, true);
}

// The settings one entry reads (the register check, the lookup's price mode, stock location,
// price table and search list, the stock rule), read together once per entry: a change made on
// another workstation applies from the next entry.
struct LancamentoItem_Configuracoes : TCfgLote
{
    explicit LancamentoItem_Configuracoes(TConexao &c)
        : TCfgLote(c, {Cfg::InfoGeral_ControleDoCaixa, Cfg::InfoGeral_ModoVenda, Cfg::InfoGeral_idEstoquePadraoVenda,
                       Cfg::InfoGeral_idPrecoPadraoVenda, Cfg::InfoGeral_OtimizarListaProdutos,
                       Cfg::InfoGeral_BloquearEstoqueNegativo})
    {
    }
};

// The movement a stored sale has written (the latest one, also when a reopening cancelled it);
// -1 when it has none.
qint64 LancamentoItem_MovimentoDaVenda(TConexao &conexao, qint64 idVenda)
{
    QSqlQuery q(conexao.Db());
    q.prepare(QStringLiteral("SELECT MAX(idMovimentacao) FROM movimentacao WHERE idVenda = ?"));
    q.addBindValue(idVenda);
    if (!q.exec()) {
        throw Exception(QStringLiteral("TLancamentoItem.ConfigurarEstoque: ") + q.lastError().text());
    }
    return q.next() && !q.value(0).isNull() ? q.value(0).toLongLong() : -1;
}

} // namespace

TComandoCodigo ComandoDoCodigo(const QString &texto)
{
    if (texto.isEmpty()) {
        return TComandoCodigo::EntradaManual;
    }
    if (texto.size() != 1) {
        return TComandoCodigo::Nenhum;
    }
    switch (texto.at(0).unicode()) {
    case 'A':
        return TComandoCodigo::ADM;
    case 'P':
        return TComandoCodigo::Produtos;
    case 'V':
        return TComandoCodigo::Vendas;
    case 'E':
        return TComandoCodigo::Clientes;
    case 'F':
    case '0':
        return TComandoCodigo::Finalizar;
    case 'I':
        return TComandoCodigo::CancelarItem;
    case 'C':
        return TComandoCodigo::CancelarVenda;
    case 'G':
        return TComandoCodigo::Gravar;
    default:
        return TComandoCodigo::Nenhum;
    }
}

bool CaractereDoCodigo(QChar c)
{
    if (c.isDigit() && c.unicode() < 128) {
        return true;
    }
    static const QString aceitos = QStringLiteral("*,/ACEFGIPVacefgipv");
    return aceitos.contains(c);
}

TCodigoLancamento InterpretarCodigo(const QString &texto, int TipoBalanca)
{
    TCodigoLancamento c;
    const qsizetype asterisco = texto.indexOf(QLatin1Char('*'));
    const qsizetype barra = texto.indexOf(QLatin1Char('/'));
    // A scale label is an EAN-13 of prefix 2: thirteen digits. "2*789/1234,56" is a quantity,
    // a code and a value, however long.
    static const QRegularExpression etiqueta(QStringLiteral("^2[0-9]{12}$"));
    if (etiqueta.match(texto).hasMatch()) {
        c.Forma = TFormaCodigo::Etiqueta;
        // The 13th character, the label's check digit, is not read.
        if (TipoBalanca == 0) {
            c.Codigo = texto.mid(1, 5);
            c.Valor = LancamentoItem_Campo(texto.mid(6, 6));
            c.CampoEtiqueta = true;
        } else if (TipoBalanca == 1 || TipoBalanca == 2) {
            c.Codigo = texto.mid(1, 4);
            c.Valor = LancamentoItem_Campo(texto.mid(5, 7));
            c.CampoEtiqueta = true;
        }
        return c;
    }
    if (asterisco >= 0 && barra >= 0) {
        c.Forma = TFormaCodigo::QtdeCodigoValor;
        c.Codigo = barra > asterisco ? texto.mid(asterisco + 1, barra - asterisco - 1) : QString();
        c.Quantidade = LancamentoItem_Numero(texto.left(asterisco));
        c.Valor = TextToCurrency(texto.mid(barra + 1));
        return c;
    }
    if (asterisco >= 0) {
        c.Forma = TFormaCodigo::QtdeCodigo;
        c.Codigo = texto.mid(asterisco + 1);
        c.Quantidade = LancamentoItem_Numero(texto.left(asterisco));
        return c;
    }
    if (barra >= 0) {
        c.Forma = TFormaCodigo::ValorCodigo;
        c.Codigo = texto.mid(barra + 1);
        c.Valor = LancamentoItem_Numero(texto.left(barra));
        return c;
    }
    c.Codigo = texto;
    return c;
}

Currency QuantidadePorValor(const Currency &valor, const Currency &precoUn, bool truncar)
{
    if (precoUn <= Currency()) {
        throw Exception(QStringLiteral("Valor inválido."));
    }
    // Thousandths of the quotient and what is left of it, in whole ten-thousandths.
    const __int128 num = __int128(valor.raw()) * 1000;
    const __int128 den = precoUn.raw();
    __int128 q = num / den;
    __int128 resto = num % den;
    if (resto < 0) {
        resto += den;
        --q;
    }
    if (truncar) {
        q += 1;
    } else if (2 * resto > den || (2 * resto == den && (q % 2) != 0)) {
        // ABNT: more than half goes up; exactly half goes to the even last digit.
        q += 1;
    }
    return Currency::fromRaw(qint64(q * 10));
}

void EncerrarTransacoesPendentes(ATEF &tef)
{
    TListaTransacoesEfetuadas &lista = tef.GetTransacoesEfetuadas();
    if (!lista.IsEmpty()) {
        tef.FinalizaTransacao();
    }
    lista.ApagaArquivo();
    lista.Clear();
}

TTotaisVenda CalcularTotais(const TVenda &venda, const Currency &ValorTaxa)
{
    TTotaisVenda t;
    const TVendaDto *d = venda.GetDados();
    t.Taxas = ValorTaxa;
    if (!d) {
        t.Total = ValorTaxa;
        return t;
    }
    t.SubTotal = d->GetSubTotal(true);
    t.PgtoAntecipado = d->GetTotalPagoAntecipado();
    t.Total = d->GetTotal(true, true, true) + ValorTaxa;
    return t;
}

// --- the grid model -----------------------------------------------------------------------------

TItensVendaModel::TItensVendaModel(TVenda *venda, QObject *parent) : QAbstractTableModel(parent), m_venda(venda)
{
    const auto *l = lista();
    acrescentar(l ? int(l->Count()) : 0);
}

void TItensVendaModel::acrescentar(int ate)
{
    const auto *l = lista();
    for (; m_vistos < ate; ++m_vistos) {
        const TItemVendaDto *i = l ? l->Items(m_vistos) : nullptr;
        if (i && i->Cancelado != QLatin1String("S")) {
            m_posicoes.append(m_vistos);
        }
    }
}

const uDtoItensVenda::TListaItensVendaDto *TItensVendaModel::lista() const
{
    const TVendaDto *d = m_venda ? m_venda->GetDados() : nullptr;
    return d ? &d->Itens : nullptr;
}

int TItensVendaModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_posicoes.size());
}

int TItensVendaModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : colQuantas;
}

TItemVendaDto *TItensVendaModel::Item(int linha) const
{
    const auto *l = lista();
    if (!l || linha < 0 || linha >= m_posicoes.size() || m_posicoes.at(linha) >= l->Count()) {
        return nullptr;
    }
    return l->Items(m_posicoes.at(linha));
}

QVariant TItensVendaModel::data(const QModelIndex &index, int role) const
{
    const TItemVendaDto *i = index.isValid() ? Item(index.row()) : nullptr;
    if (!i || (role != Qt::DisplayRole && role != ValorRole && role != Qt::TextAlignmentRole)) {
        return {};
    }
    const bool valor = role == ValorRole;
    switch (index.column()) {
    case colItem:
        return role == Qt::TextAlignmentRole ? QVariant()
                                             : QVariant(PadLeft(QString::number(i->IdItem), QStringLiteral("0"), 3));
    case colNome:
        return role == Qt::TextAlignmentRole
                   ? QVariant()
                   : QVariant((QString::number(i->IdProduto) + QStringLiteral(" - ") + i->Nome).left(50));
    case colQtde:
    case colValorUn:
    case colVAcrescimo:
    case colVDesconto:
    case colTotal: {
        if (role == Qt::TextAlignmentRole) {
            return int(Qt::AlignRight | Qt::AlignVCenter);
        }
        Currency v;
        switch (index.column()) {
        case colQtde:
            v = i->Qtde;
            break;
        case colValorUn:
            v = i->ValUn;
            break;
        case colVAcrescimo:
            v = i->VAcrescimo;
            break;
        case colVDesconto:
            v = i->VDesconto;
            break;
        default:
            v = i->GetTotal(true);
            break;
        }
        if (valor) {
            return QVariant::fromValue(v);
        }
        return index.column() == colQtde ? v.toBrazilian(3, true) : LancamentoItem_Dinheiro(v);
    }
    case colIndex:
        return role == Qt::TextAlignmentRole ? QVariant() : QVariant(m_posicoes.at(index.row()));
    case colCancelado:
        return role == Qt::TextAlignmentRole ? QVariant() : QVariant(!i->EmVigor());
    default:
        return {};
    }
}

QVariant TItensVendaModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return {};
    }
    static const char *const titulos[] = {"ITEM",     "Produto",   "Qtde. Unid.", "Valor Un.", "Acréscimo",
                                          "Desconto", "Sub Total", "Index",       "Cancelado"};
    return section >= 0 && section < colQuantas ? QString::fromUtf8(titulos[section]) : QVariant();
}

void TItensVendaModel::Sincronizar()
{
    const auto *l = lista();
    const int n = l ? int(l->Count()) : 0;
    if (n < m_vistos) {
        beginResetModel();
        m_vistos = 0;
        m_posicoes.clear();
        acrescentar(n);
        endResetModel();
        return;
    }
    const int linhas = int(m_posicoes.size());
    int novas = 0;
    for (int k = m_vistos; k < n; ++k) {
        const TItemVendaDto *i = l->Items(k);
        novas += i && i->Cancelado != QLatin1String("S") ? 1 : 0;
    }
    if (novas == 0) {
        acrescentar(n);
        return;
    }
    beginInsertRows(QModelIndex(), linhas, linhas + novas - 1);
    acrescentar(n);
    endInsertRows();
}

void TItensVendaModel::Alterado(int linha)
{
    if (linha >= 0 && linha < m_posicoes.size()) {
        emit dataChanged(index(linha, 0), index(linha, colQuantas - 1));
    }
}

int TItensVendaModel::LinhaDoItem(const QString &item) const
{
    for (int r = 0; r < int(m_posicoes.size()); ++r) {
        if (const TItemVendaDto *i = Item(r);
            i && PadLeft(QString::number(i->IdItem), QStringLiteral("0"), 3) == item) {
            return r;
        }
    }
    return -1;
}

// --- the entry ----------------------------------------------------------------------------------

TLancamentoItem::TLancamentoItem(TVenda &venda, TConexao &conexao, TItensVendaModel *modelo)
    : fVenda(venda), fConexao(conexao), fModelo(modelo)
{
}

void TLancamentoItem::erro(const QString &texto, const QString &titulo) const
{
    ShowMessageBox(texto, titulo.isEmpty() ? Titulo : titulo, MsgFlags::Error);
}

int TLancamentoItem::TabelaPreco() const
{
    const TVendaDto *d = fVenda.GetDados();
    if (d && d->Cliente && d->Cliente->Idpessoa() > 0 && d->Cliente->IdTabelaPreco > 0) {
        return d->Cliente->IdTabelaPreco;
    }
    return TabelaPrecoSelecionada ? TabelaPrecoSelecionada(-2) : -2;
}

TEstoque &TLancamentoItem::ConfigurarEstoque()
{
    TEstoque &e = TEstoque::GetInstance(Owner, fConexao);
    switch (TipoEmissao) {
    case TTipoEmissaoDocumento::CFe:
    case TTipoEmissaoDocumento::CF:
        e.SetTipoVenda(tvSimples);
        break;
    default:
        e.SetTipoVenda(tvNFe);
        break;
    }
    const TVendaDto *d = fVenda.GetDados();
    if (d && d->IdVenda > 0) {
        // The note-exit figure compares the key with the movement's items, the sale-exit one
        // with the sale's: a note-like sale passes its own movement, never the sale's number.
        e.SetIdOperacao(e.TipoVenda() == tvNFe ? LancamentoItem_MovimentoDaVenda(fConexao, d->IdVenda)
                                               : d->IdVenda);
    }
    e.SetIdTabelaPreco(TabelaPreco());
    e.SetExibirFracionados(true);
    e.SetExibirRestaurante(true);
    e.SetArredondar(TipoEmissao == TTipoEmissaoDocumento::CFe);
    return e;
}

Currency TLancamentoItem::PrecoUn(const TProdutoDto &p, const Currency &qtde)
{
    const TPrecoDto *t = p.GetValorVenda(qtde);
    return t ? t->Valor() : Currency();
}

std::unique_ptr<TItemVendaDto> TLancamentoItem::MontarItem(const TProdutoDto &p, const Currency &valorLinha)
{
    auto i = std::make_unique<TItemVendaDto>();
    i->IdProduto = p.ID;
    i->DtInclusao = QDate::currentDate();
    i->Tipo = p.Tipo;
    i->Nome = p.nome;
    i->Un = p.un;
    i->CstICMS = p.cstICMS;
    i->PICMS = p.PercentICMS;
    i->Qtde = p.Quantidade;
    i->PComissaoGrupoProdutos = p.Comissao;
    i->CustoUn = p.ValorCusto;
    i->VAquisicao = p.valorAquisicao;
    if (const TPrecoDto *t = p.GetValorVenda(p.Quantidade)) {
        i->IdTabelaPreco = t->ID;
        i->ValUn = t->Valor();
        i->PComissaoTabelaPreco = t->PComissao;
    }
    if (valorLinha > Currency() && p.Quantidade > Currency()) {
        i->ValUn = valorLinha / p.Quantidade;
    }
    i->VAcrescimo = Currency();
    i->VDesconto = Currency();
    i->IdEstoque = int(p.IdEstoque);
    i->PesoBruto = p.pesoBruto;
    i->PesoLiquido = p.pesoLiquido;
    return i;
}

bool TLancamentoItem::regrasEstoque(const TProdutoDto &p)
{
    if (p.Manufatura == QLatin1String("K") || !CfgBool(fConexao, Cfg::InfoGeral_BloquearEstoqueNegativo)) {
        return true;
    }
    if (p.Manufatura != QLatin1String("P")) {
        if (p.Estoque() < p.Quantidade) {
            erro(QStringLiteral("Só existem ") + TextoEstoque(p.Estoque()) + QStringLiteral(" unidades disponíveis."));
            return false;
        }
        return true;
    }
    if (!VerificarEstoqueComposicao(QString::number(p.ID), p.Quantidade, &fConexao)) {
        erro(QStringLiteral("A quantidade de composto excede o estoque de materia prima."));
        return false;
    }
    return true;
}

bool TLancamentoItem::AdicionarItem(std::unique_ptr<TItemVendaDto> item)
{
    if (!item) {
        return false;
    }
    const QString nome = QString::number(item->IdProduto) + QStringLiteral(" - ") + item->Nome;
    if (item->ValUn <= Currency()) {
        throw EParamError(QStringLiteral("O valor unitário do produto ") + nome +
                          QStringLiteral(" deve ser maior que zero."));
    }
    if (item->Qtde <= Currency()) {
        throw EParamError(QStringLiteral("O quantidade do produto ") + nome +
                          QStringLiteral(" deve ser maior que zero."));
    }
    TItemVendaDto *bruto = item.get();
    const auto tomado = [this, bruto] {
        const TVendaDto *d = fVenda.GetDados();
        return d && d->Itens.Contains(bruto);
    };
    TReturnInteger r;
    try {
        r = fVenda.AddItem(bruto);
    } catch (...) {
        // Whatever the sale took is the sale's; anything else goes with `item`.
        if (tomado()) {
            item.release();
        }
        if (fModelo) {
            fModelo->Sincronizar();
        }
        throw;
    }
    if (tomado()) {
        item.release();
    }
    if (fModelo) {
        fModelo->Sincronizar();
    }
    if (r.HasError) {
        ShowMessageBox(r.Mensage, Titulo, MsgFlags::Information);
        return false;
    }
    return true;
}

bool TLancamentoItem::adicionarLista(TEstoque &e, const TProdutoDto &p, const Currency &valorLinha, TResultado *r,
                                     bool manual, const Currency &acrescimo, const Currency &desconto)
{
    std::unique_ptr<TListaProdutosDto> lista = e.GetKit(p, mmSaida);
    if (!lista || lista->Count() == 0) {
        return false;
    }
    const TVendaDto *d = fVenda.GetDados();
    if ((!d || d->Itens.IsEmpty()) && IniciarVenda && !IniciarVenda()) {
        return false;
    }
    if (r) {
        r->MostrarProduto = true;
        r->NomeProduto = p.nome;
        r->ValorUn = PrecoUn(p, p.Quantidade);
        r->TotalItem = r->ValorUn * p.Quantidade;
    }
    const bool kit = p.Manufatura == QLatin1String("K");
    bool algum = false;
    for (qsizetype k = 0; k < lista->Count(); ++k) {
        const TProdutoDto *componente = lista->GetObject(k);
        std::unique_ptr<TItemVendaDto> item = MontarItem(*componente, valorLinha);
        if (manual && !kit) {
            item->VAcrescimo = acrescimo;
            item->VDesconto = desconto;
        }
        algum = AdicionarItem(std::move(item)) || algum;
    }
    if (r) {
        r->Adicionado = algum;
    }
    return algum;
}

TLancamentoItem::TResultado TLancamentoItem::LancarItem(const QString &texto, const QString &textoQtde)
{
    TResultado r;
    const LancamentoItem_Configuracoes configuracoes(fConexao);
    if (VerificarCaixa && !VerificarCaixa()) {
        return r;
    }
    const TCodigoLancamento c = InterpretarCodigo(texto, TipoBalanca);
    TEstoque &e = ConfigurarEstoque();
    std::unique_ptr<TProdutoDto> p = e.GetSaida(c.Codigo);
    if (!p || p->ID == 0) {
        return r;
    }
    Currency valorLinha;
    switch (c.Forma) {
    case TFormaCodigo::Codigo: {
        Currency qtde;
        const bool balanca =
            p->un.toUpper() == QLatin1String("KG") && Balanca && Balanca->GetSituacao() != tsNaoConfigurado;
        if (!balanca) {
            // An empty field sells one unit; a text that is no number is told, never taken as 1.
            const QString t = textoQtde.trimmed();
            qtde = Currency(1);
            if (!t.isEmpty()) {
                Currency lida;
                if (!TextToCurrencyOk(t, &lida)) {
                    throw Exception(
                        QStringLiteral("Quantidade inválida: \"%1\" não é um número.").arg(t.left(30)));
                }
                if (lida > Currency()) {
                    qtde = lida;
                }
            }
        } else {
            Balanca->LerPeso();
            if (Balanca->GetSituacao() != tsOk) {
                erro(Balanca->GetMensagem());
                return r;
            }
            qtde = Balanca->GetPeso();
        }
        p->Quantidade = qtde;
        if (!IsValidGTIN(c.Codigo, false)) {
            // An internal code waits in the quantity field.
            r.MostrarProduto = true;
            r.NomeProduto = p->nome;
            r.Codigo = c.Codigo;
            r.Quantidade = qtde;
            r.ValorUn = PrecoUn(*p, qtde);
            r.TotalItem = r.ValorUn * qtde;
            r.Produto = std::move(p);
            return r;
        }
        break;
    }
    case TFormaCodigo::QtdeCodigo:
        if (c.Quantidade <= Currency()) {
            throw Exception(QStringLiteral("Quantidade inválida."));
        }
        p->Quantidade = c.Quantidade;
        break;
    case TFormaCodigo::ValorCodigo: {
        // A product without a price gives no quantity: refused before any division.
        const Currency preco = PrecoUn(*p, Currency());
        if (preco <= Currency()) {
            throw Exception(QStringLiteral("Valor inválido."));
        }
        const Currency qtde = QuantidadePorValor(c.Valor, preco, p->Tipo.toUpper() == QLatin1String("C"));
        if (qtde <= Currency()) {
            throw Exception(QStringLiteral("Valor inválido."));
        }
        p->Quantidade = qtde;
        break;
    }
    case TFormaCodigo::QtdeCodigoValor:
        if (c.Quantidade <= Currency() || c.Valor <= Currency()) {
            throw Exception(QStringLiteral("Valor inválido."));
        }
        p->Quantidade = c.Quantidade;
        valorLinha = c.Valor;
        break;
    case TFormaCodigo::Etiqueta: {
        if (!c.CampoEtiqueta) {
            break; // the quantity the lookup gave
        }
        const bool fracionado = p->Fracionado == QLatin1String("S");
        if (!fracionado) {
            p->Quantidade = c.Valor;
        } else if (TipoBalanca == 1) {
            const Currency preco = PrecoUn(*p, Currency());
            if (preco <= Currency()) {
                erro(QStringLiteral("O valor unitário deve maior que zero."), QStringLiteral("Lança Produto."));
                return r;
            }
            p->Quantidade = (c.Valor / Currency(100)) / preco;
        } else {
            p->Quantidade = c.Valor / Currency(1000);
        }
        break;
    }
    }
    LancamentoItem_ConferirQtde(p->Quantidade);
    if (!regrasEstoque(*p)) {
        return r;
    }
    adicionarLista(e, *p, valorLinha, &r, false, Currency(), Currency());
    return r;
}

bool TLancamentoItem::LancarQuantidade(std::unique_ptr<TProdutoDto> &produto)
{
    if (!produto) {
        erro(QStringLiteral("Produto não selecionado."));
        return false;
    }
    if (produto->Quantidade <= Currency()) {
        erro(QStringLiteral("Informe a quantidade a ser vendida."));
        return false;
    }
    if (produto->Quantidade > LancamentoItem_QtdeMaxima) {
        erro(QStringLiteral("Quantidade inválida: %1 passa do máximo de %2 por item.")
                 .arg(produto->Quantidade.toBrazilian(3), LancamentoItem_QtdeMaxima.toBrazilian(3)));
        return false;
    }
    const LancamentoItem_Configuracoes configuracoes(fConexao);
    if (!regrasEstoque(*produto)) {
        return false;
    }
    // The held product goes whatever happens from here on.
    const std::unique_ptr<TProdutoDto> p = std::move(produto);
    adicionarLista(ConfigurarEstoque(), *p, Currency(), nullptr, false, Currency(), Currency());
    return true;
}

bool TLancamentoItem::AdicionarManual(const TProdutoDto &produto, const Currency &acrescimo, const Currency &desconto)
{
    if (produto.Manufatura != QLatin1String("K") && produto.Quantidade <= Currency()) {
        erro(QStringLiteral("Quantidade inválida."));
        return false;
    }
    if (PrecoUn(produto, produto.Quantidade) <= Currency()) {
        erro(QStringLiteral("Valor inválido."));
        return false;
    }
    return adicionarLista(ConfigurarEstoque(), produto, Currency(), nullptr, true, acrescimo, desconto);
}
