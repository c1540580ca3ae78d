#include "relations/UVendaRecarga.h"

#include "core/Exception.h"
#include "core/FileUtils.h"
#include "core/UCatalogoConfig.h"
#include "core/UConfig.h"
#include "core/UConexao.h"
#include "core/UConstantes.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "core/UUnidadeTrabalho.h"
#include "database/UDM1.h"
#include "devices/UMiniImpressora.h"
#include "finance/UFinanceiro.h"
#include "shell/UVariaveisGlobais.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFont>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

namespace {

constexpr int UVendaRecarga_Colunas = 48;

// A text cut into pieces of 48 characters, each one line.
void UVendaRecarga_Linhas(AMiniImpressora &imp, const QString &texto, const TFonteMiniImpressora *fonte)
{
    if (texto.isEmpty()) {
        imp.AddTexto(QString(), fonte);
        return;
    }
    for (qsizetype i = 0; i < texto.size(); i += UVendaRecarga_Colunas) {
        imp.AddTexto(texto.mid(i, UVendaRecarga_Colunas), fonte);
    }
}

QString UVendaRecarga_Cnpj(const QString &cnpj)
{
    QString d;
    for (const QChar c : cnpj) {
        if (c.isDigit()) {
            d += c;
        }
    }
    if (d.size() != 14) {
        return d;
    }
    return d.left(2) + QLatin1Char('.') + d.mid(2, 3) + QLatin1Char('.') + d.mid(5, 3) + QLatin1Char('/') +
           d.mid(8, 4) + QLatin1Char('-') + d.mid(12, 2);
}

void UVendaRecarga_Esperar(int ms)
{
    // Lets the window repaint while it waits.
    QDeadlineTimer fim(ms);
    while (!fim.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(static_cast<unsigned long>(qMin<qint64>(50, qMax<qint64>(1, fim.remainingTime()))));
    }
}

} // namespace

TVendaRecarga::TVendaRecarga(TDM1 &dm, TRegargaOnline &recarga) : Esperar(UVendaRecarga_Esperar), m_dm(dm), m_recarga(recarga) {}

TVendaRecarga::~TVendaRecarga() = default;

void TVendaRecarga::Preparar()
{
    if (!Produto) {
        throw Exception(QStringLiteral("Informe o produto"));
    }
    if (ModeloRecarga == TModeloRecarga::mrPIN) {
        m_pedido = std::make_unique<TRVVendaPIN>(*m_dm.ZConnection);
    } else {
        m_pedido = std::make_unique<TRVVendaOnline>(*m_dm.ZConnection);
    }
}

bool TVendaRecarga::ValorEditavel() const
{
    return Produto && ModeloRecarga != TModeloRecarga::mrPIN && Produto->ValorMinimo != Produto->ValorMaximo;
}

QString TVendaRecarga::ValorInicial() const
{
    if (!Produto) {
        return QString();
    }
    return (Produto->PrecoVariavel ? Produto->ValorMinimo : Produto->PrecoVenda).toBrazilian(2);
}

void TVendaRecarga::AddDigito(QChar digito)
{
    if (digito.isDigit() && m_telefone.size() < 11) {
        m_telefone += digito;
    }
}

void TVendaRecarga::ApagarDigito()
{
    m_telefone.chop(1);
}

QString TVendaRecarga::TelefoneFormatado() const
{
    const QString t = m_telefone.leftJustified(11, QLatin1Char('_'));
    return QLatin1Char('(') + t.left(2) + QLatin1Char(')') + t.mid(2, 5) + QLatin1Char('-') + t.mid(7, 4);
}

TVendaRecarga::TFim TVendaRecarga::Vender(const QString &valorTexto)
{
    const auto simples = [](const QString &t) { ShowMessageBox(t, QString(), 0); };
    if (!m_pedido) {
        Preparar();
    }
    // A purchase whose confirmation got no answer is settled first: its status decides whether
    // it is this sale (confirmed, or confirmed now) or whether a new one may be sold.
    if (m_pendente && m_venda) {
        if (const std::optional<TFim> fim = resolverPendente()) {
            return *fim;
        }
    }
    bool ok = false;
    const Currency valor = Currency::fromBrazilian(valorTexto.trimmed(), &ok);
    if (!ok) {
        simples(QStringLiteral("'%1' não é um valor válido").arg(valorTexto));
        return TFim::Continua;
    }
    if (Produto->PrecoVariavel && (valor < Produto->ValorMinimo || valor > Produto->ValorMaximo)) {
        simples(QStringLiteral("Valor para recarga incorreto!\r\nEsse plano só aceita valores entre ") +
                RecargaUtil::CurrencyToString(Produto->ValorMinimo) + QStringLiteral(" e ") +
                RecargaUtil::CurrencyToString(Produto->ValorMaximo));
        return TFim::Continua;
    }
    const bool online = ModeloRecarga != TModeloRecarga::mrPIN;
    if (online && m_telefone.size() < 11) {
        simples(QStringLiteral("Telefone inválido!"));
        return TFim::Continua;
    }
    TConexao &conexao = *m_dm.ZConnection;
    const int caixa = CfgInt(conexao, Cfg::Regarga_CaixaRecarga);
    if (caixa == 0) {
        ShowMessageBox(QStringLiteral("Informe o caixa padrão para recarga nas configurações do sistema"), Titulo,
                       MsgFlags::Information);
        return TFim::Continua;
    }
    const QString contaCaixa = CfgCode(conexao, Cfg::Regarga_ContasCaixaRegarca);
    if (contaCaixa.isEmpty()) {
        ShowMessageBox(
            QStringLiteral("Informe o código de conta do caixa padrão para recarga nas configurações do sistema"),
            Titulo, MsgFlags::Information);
        return TFim::Continua;
    }
    const QString pergunta =
        online ? QStringLiteral("Valor: R$ ") + valor.toBrazilian(2) + QStringLiteral("\rNúmero: ") +
                     TelefoneFormatado() + QStringLiteral("\rConfirma uma recarga?")
               : QStringLiteral("Confirma a venda do PIN ") + Produto->Nome + QLatin1Char('?');
    QFont fonte;
    fonte.setPointSize(22);
    if (ShowTimedMessage(pergunta, Titulo, 2, &fonte, tmPergunta, false) != MsgResult::Yes) {
        return TFim::Continua;
    }

    // The number is drawn and committed before the sale goes out: a failed sale never reuses it.
    m_pedido->CalcIdCompra();
    m_pedido->Produto = Produto->Codigo;
    m_pedido->IdTerminal = GetMachineSerial();
    m_pedido->BitBoleto = true;
    m_pedido->UsuarioLocal = NomeOperadorLogado;
    std::unique_ptr<TRetorno> resposta;
    if (online) {
        auto &o = static_cast<TRVVendaOnline &>(*m_pedido);
        o.Fone = m_telefone.mid(2, 9);
        o.DDD = m_telefone.left(2);
        o.Valor = valor;
        resposta = m_recarga.VendaRecargaOnline(o);
    } else {
        static_cast<TRVVendaPIN &>(*m_pedido).UFTerminal = Empresa.UF;
        resposta = m_recarga.VendaRecargaPIN(*m_pedido);
    }
    m_venda.reset();
    if (!resposta) {
        // The client has said why; nothing was sold here.
        return TFim::Continua;
    }
    if (auto *erro = dynamic_cast<TRVRetornoErro *>(resposta.get())) {
        simples(QStringLiteral("Erro ao enviar venda!\r\n") + erro->Mensagem);
        return TFim::FechaTela;
    }
    auto *venda = dynamic_cast<TRVRetornoVenda *>(resposta.get());
    if (!venda) {
        return TFim::Continua;
    }
    resposta.release();
    m_venda.reset(venda);

    TRVConsultaStatus status(conexao);
    status.Compra = m_venda->Codigo;
    status.CodOnline = m_venda->CodOnline;
    bool pendente = false;
    for (int i = 0; i < 10 && !pendente; ++i) {
        Esperar(1000);
        std::unique_ptr<TRetorno> s = m_recarga.ConsultaStatus(status);
        if (!s) {
            break; // no result at all: the wait ends here
        }
        const auto *st = dynamic_cast<const TRVRetornoStatus *>(s.get());
        pendente = st && st->Status == TRVStatusTransacao::Pendente;
    }
    if (!pendente) {
        // The number lets the pending list settle the sale later.
        simples(QStringLiteral("Erro! Não foi possível enviar venda!\r\nCompra: %1").arg(m_pedido->Compra));
        return TFim::Continua;
    }

    return confirmar(valor);
}

TVendaRecarga::TFim TVendaRecarga::confirmar(Currency valor)
{
    const auto simples = [](const QString &t) { ShowMessageBox(t, QString(), 0); };
    std::unique_ptr<TRVRetorno> fim = m_pedido->Finalizar(TRVAcaoFinalizar::ConfirmarVenda);
    const auto *erro = dynamic_cast<TRVRetornoErro *>(fim.get());
    const auto *resultado = dynamic_cast<TRVResultadoTransacao *>(fim.get());
    if (!erro && !resultado) {
        // No answer (a timeout, a server failure, a text that is no answer): the top-up may
        // stand confirmed at the network. The purchase stays pending on this screen, named, and
        // the next "Vender" asks its status before anything else is sold.
        m_pendente = TPendente{m_pedido->Compra, valor};
        simples(MensagemPendente(m_pedido->Compra));
        return TFim::Continua;
    }
    m_pendente.reset();
    if (erro) {
        simples(QStringLiteral("Erro ao confirmar venda: \r\n") + erro->Mensagem);
        return TFim::FechaTelaELista;
    }
    if (resultado->Resultado != TRVStatusTransacao::Confirmada) {
        simples(QStringLiteral("Venda não foi confirmada."));
        return TFim::FechaTelaELista;
    }
    return concluir(valor);
}

TVendaRecarga::TFim TVendaRecarga::concluir(Currency valor)
{
    const auto simples = [](const QString &t) { ShowMessageBox(t, QString(), 0); };
    // One receivable per purchase number, however often its status is asked.
    bool lancada = m_lancadas.contains(m_pedido->Compra);
    if (!lancada) {
        lancada = lancarConta(valor);
        if (lancada) {
            m_lancadas.insert(m_pedido->Compra);
        }
    }
    simples(QStringLiteral("Venda Confirmada!\r\nAguarde a impressão do comprovante."));
    try {
        imprimir(valor);
    } catch (const Exception &e) {
        ShowMessageBox(QStringLiteral("Erro: ") + e.message(), Titulo, MsgFlags::Error);
        return TFim::FechaTelaELista;
    }
    return lancada ? TFim::FechaTelaELista : TFim::FechaTela;
}

std::optional<TVendaRecarga::TFim> TVendaRecarga::resolverPendente()
{
    const auto simples = [](const QString &t) { ShowMessageBox(t, QString(), 0); };
    const TPendente pendente = *m_pendente;
    TRVConsultaStatus status(*m_dm.ZConnection);
    status.Compra = m_venda->Codigo;
    status.CodOnline = m_venda->CodOnline;
    const std::unique_ptr<TRetorno> s = m_recarga.ConsultaStatus(status);
    const auto *st = dynamic_cast<const TRVRetornoStatus *>(s.get());
    if (!st) {
        simples(QStringLiteral("Não foi possível consultar a situação da compra %1.\r\nNenhuma outra recarga foi "
                               "vendida.")
                    .arg(pendente.Compra));
        return TFim::Continua;
    }
    switch (st->Status) {
    case TRVStatusTransacao::Confirmada:
        m_pendente.reset();
        return concluir(pendente.Valor);
    case TRVStatusTransacao::Pendente:
        return confirmar(pendente.Valor);
    default:
        // Not sold at the network: a new sale with a purchase number of its own may follow.
        m_pendente.reset();
        m_venda.reset();
        simples(QStringLiteral("A compra %1 não foi concluída na rede de recarga.").arg(pendente.Compra));
        return std::nullopt;
    }
}

QString TVendaRecarga::MensagemPendente(int compra)
{
    return QStringLiteral("A confirmação da compra %1 ficou sem resposta.\r\nA compra %1 está pendente: a próxima "
                          "venda consultará sua situação antes de vender outra recarga.")
        .arg(compra);
}

bool TVendaRecarga::lancarConta(Currency valor)
{
    TConexao &conexao = *m_dm.ZConnection;
    TDataSet &tipos = *m_dm.zqTipoPg;
    bool lancada = false;
    {
        TUnidadeTrabalho unidade(conexao);
        try {
            const QString historico = QStringLiteral("Venda de recarga: ") + Produto->Nome +
                                      QStringLiteral(" | COD ONLINE: ") + QString::number(m_venda->CodOnline);
            // One receivable per sale at the network, also when its status was asked again.
            QSqlQuery ja(conexao.Db());
            ja.prepare(QStringLiteral("SELECT COUNT(*) FROM contas WHERE historico = ? AND `status` <> 'C'"));
            ja.addBindValue(historico);
            if (!ja.exec() || !ja.next()) {
                throw Exception(ja.lastError().text());
            }
            if (ja.value(0).toInt() > 0) {
                unidade.Confirmar();
                tipos.Close();
                return true;
            }
            tipos.Close();
            tipos.Open();
            TLancamento l(&m_dm);
            l.SetIdOperador(IdOperadorLogado.toInt());
            l.SetIdCaixa(CfgInt(conexao, Cfg::Regarga_CaixaRecarga));
            l.SetOrigem(toVenda);
            l.SetTipo(tcCredito);
            l.SetStatus(QStringLiteral("A"));
            l.SetParcela(0);
            l.SetQtdeParcelas(0);
            l.SetHistorico(historico);
            l.SetCodContasCaixa(CfgCode(conexao, Cfg::Regarga_ContasCaixaRegarca));
            l.SetDtLancamento(QDateTime::currentDateTime());
            l.SetDtVencimento(QDate::currentDate());
            l.SetValDesconto(Currency());
            l.SetValJuros(Currency());
            l.SetValMulta(Currency());
            l.SetValTaxa(Currency());
            l.SetValorComissao(Currency());
            l.SetValor(valor);
            tipos.First();
            if (tipos.Eof()) {
                throw Exception(QStringLiteral("Nenhum tipo de pagamento cadastrado."));
            }
            l.SetCodTipoPg(tipos.FieldByName(QStringLiteral("codTipoPg"))->AsString());
            l.Lancar(scPago, false);
            unidade.Confirmar();
            lancada = true;
        } catch (const Exception &e) {
            // Both the receivable and its cash-book row go back before the message.
            unidade.Desfazer();
            ShowMessageBox(QStringLiteral("Ocorreu um erro ao lançar conta: ") + e.message(), QString(), 0);
        }
    }
    tipos.Close();
    return lancada;
}

void TVendaRecarga::imprimir(Currency valor)
{
    if (TConfigIni::GetInstance()->MiniImpressora()->Fabricante() == int(TImpressoras::impNenhuma)) {
        ShowMessageBox(QStringLiteral("Mini-Impressora não selecionada! \r\nComprovante não será impresso!"), Titulo,
                       MsgFlags::Error);
        return;
    }
    std::unique_ptr<AMiniImpressora> imp = TMiniImpressoraFactory::GetAMiniImpressora();
    if (!imp) {
        throw Exception(QStringLiteral("Mini-Impressora não encontrada."));
    }
    MontarComprovante(*imp, *m_venda, valor);
    imp->Imprimir(false);
}

void TVendaRecarga::MontarComprovante(AMiniImpressora &imp, const TRVRetornoVenda &venda, Currency valor) const
{
    TFonteMiniImpressora titulo;
    titulo.Alinhamento = TAlinhamento::Centralizado;
    titulo.Densidade = TDensidade::Expandido;
    titulo.Negrito = true;
    titulo.DuplaAltura = true;
    TFonteMiniImpressora forte;
    forte.Negrito = true;
    forte.Alinhamento = TAlinhamento::Centralizado;
    const TFonteMiniImpressora normal;
    TFonteMiniImpressora centro;
    centro.Alinhamento = TAlinhamento::Centralizado;
    const bool pin = ModeloRecarga == TModeloRecarga::mrPIN;
    const auto rotulo = [](const char *r) { return RecargaUtil::PadRight(QString::fromUtf8(r), 15, QLatin1Char(' ')); };

    imp.AddImagem();
    imp.AddTexto(pin ? QStringLiteral("PIN") : QStringLiteral("RECARGA ONLINE"), &titulo);
    imp.AddTexto(RecargaUtil::PadLeft(venda.DataRV.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")),
                                      UVendaRecarga_Colunas, QLatin1Char(' ')),
                 &forte);
    imp.AddTexto(QStringLiteral(" "));
    UVendaRecarga_Linhas(imp, Empresa.RazaoSocial + QStringLiteral(" - ") + UVendaRecarga_Cnpj(Empresa.CNPJ), &forte);
    UVendaRecarga_Linhas(imp,
                         QStringLiteral("RUA ") + Empresa.Logradouro + QStringLiteral(", ") + Empresa.Bairro +
                             QStringLiteral(", ") + Empresa.Numero + QStringLiteral(", ") + Empresa.Cidade +
                             QStringLiteral(" - ") + Empresa.UF,
                         &centro);
    imp.AddTexto(QStringLiteral(" "));
    imp.AddTexto(QString(UVendaRecarga_Colunas, QLatin1Char('=')));
    imp.AddTexto(rotulo("Cod Compra: ") + QString::number(venda.Codigo), &normal);
    imp.AddTexto(rotulo("Operadora: ") + Operadora, &normal);
    imp.AddTexto(rotulo("Valor: ") + QStringLiteral("R$ ") + valor.toBrazilian(2));
    if (pin) {
        const auto &v = static_cast<const TRVRetornoVendaPIN &>(venda);
        imp.AddTexto(rotulo("PIN: ") + v.PIN, &normal);
        imp.AddTexto(rotulo("Lote / Serie:") + v.Lote + QStringLiteral(" / ") + v.Serie, &normal);
    } else {
        const auto &v = static_cast<const TRVRetornoVendaOnline &>(venda);
        imp.AddTexto(rotulo("Fone: ") + TelefoneFormatado(), &normal);
        imp.AddTexto(rotulo("NSU: ") + QString::number(v.NSU), &normal);
    }
    imp.AddTexto(QString(UVendaRecarga_Colunas, QLatin1Char('-')), &normal);
    imp.AddTexto(QStringLiteral(" "));
    UVendaRecarga_Linhas(imp, venda.Mensagem, &centro);
    imp.AddTexto(QStringLiteral(" "));
    UVendaRecarga_Linhas(imp, TConfigIni::GetInstance()->MiniImpressora()->Mensagem(), &centro);
}
