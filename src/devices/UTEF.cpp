#include "devices/UTEF.h"

#include "core/Exception.h"
#include "core/FileUtils.h"
#include "core/TextHelpers.h"
#include "core/UConexao.h"
#include "core/UConstantes.h"
#include "core/UIniFile.h"

#include <QFile>
#include <QLocale>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <vector>

namespace UTEF {

const QString Geral = QStringLiteral("GERAL");
const QString Qtde = QStringLiteral("QTDE");

// The file keeps texts from outside (receipts from the card network, names typed at the
// counter) one value per line: line breaks and the backslash are escaped, and so are blanks at
// either end (the reader trims values), so that no receipt line can start a section or a key
// and every text reads back whole.
QString Codificar(const QString &texto)
{
    QString out;
    out.reserve(texto.size() + 8);
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto[i];
        const bool ponta = i == 0 || i == texto.size() - 1;
        if (c == QLatin1Char('\\')) {
            out += QStringLiteral("\\\\");
        } else if (c == QLatin1Char('\n')) {
            out += QStringLiteral("\\n");
        } else if (c == QLatin1Char('\r')) {
            out += QStringLiteral("\\r");
        } else if (c == QLatin1Char('\t')) {
            out += QStringLiteral("\\t");
        } else if (c == QLatin1Char(' ') && ponta) {
            out += QStringLiteral("\\s");
        } else if (c.unicode() < 0x20 || c.unicode() == 0x7f || c == QChar::LineSeparator ||
                   c == QChar::ParagraphSeparator) {
            out += QStringLiteral("\\u") + QString::number(c.unicode(), 16).rightJustified(4, QLatin1Char('0'));
        } else {
            out += c;
        }
    }
    return out;
}

QString Decodificar(const QString &texto)
{
    QString out;
    out.reserve(texto.size());
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto[i];
        if (c != QLatin1Char('\\') || i + 1 >= texto.size()) {
            out += c;
            continue;
        }
        const QChar e = texto[++i];
        switch (e.unicode()) {
        case 'n':
            out += QLatin1Char('\n');
            break;
        case 'r':
            out += QLatin1Char('\r');
            break;
        case 't':
            out += QLatin1Char('\t');
            break;
        case 's':
            out += QLatin1Char(' ');
            break;
        case 'u': {
            bool ok = false;
            const uint code = texto.mid(i + 1, 4).toUInt(&ok, 16);
            if (ok && texto.mid(i + 1, 4).size() == 4) {
                out += QChar(char16_t(code));
                i += 4;
            } else {
                out += e;
            }
            break;
        }
        default:
            out += e; // "\\" and anything unknown: the character itself
        }
    }
    return out;
}

// Receipt lines kept as one text, one line break between lines.
QString JuntarLinhas(const QStringList &linhas)
{
    return linhas.join(QLatin1Char('\n'));
}

QStringList SepararLinhas(const QString &texto)
{
    if (texto.isEmpty()) {
        return {};
    }
    return texto.split(QLatin1Char('\n'));
}

int Inteiro(const TIniFile &ini, const QString &secao, const QString &chave)
{
    bool ok = false;
    const int v = ini.ReadString(secao, chave, QString()).trimmed().toInt(&ok);
    return ok ? v : 0;
}

} // namespace UTEF

QString CodigoOperacaoDPOS(UTEF::TTipoOperacao tipo)
{
    switch (tipo) {
    case UTEF::toAV:
        return QStringLiteral("AV");
    case UTEF::toFA:
        return QStringLiteral("FA");
    case UTEF::toFL:
        return QStringLiteral("FL");
    case UTEF::toPA:
        return QStringLiteral("PC");
    case UTEF::toPD:
        return QStringLiteral("PD");
    }
    return QString();
}

QString FormatarDataExpiracao(const QString &quatroDigitos)
{
    QString texto = quatroDigitos.trimmed();
    if (texto.isEmpty()) {
        return QStringLiteral("00/00");
    }
    if (texto.size() != 4) {
        return texto;
    }
    for (QChar c : texto) {
        if (!c.isDigit() || c.unicode() > 127) {
            return texto;
        }
    }
    if (texto.left(2).toInt() > texto.right(2).toInt()) {
        texto = texto.right(2) + texto.left(2);
    }
    return texto.left(2) + QLatin1Char('/') + texto.right(2);
}

void CompletarDadosNFCe(TDadosNFCe &dados)
{
    if (dados.BinCartao.trimmed().isEmpty()) {
        dados.BinCartao = QStringLiteral("000000");
    }
    if (dados.InstituicaoFinanceira.trimmed().isEmpty()) {
        dados.InstituicaoFinanceira = QStringLiteral("Indefinida");
    }
    if (dados.DonoCartao.trimmed().isEmpty()) {
        dados.DonoCartao = QStringLiteral("Indefinida");
    }
    if (dados.UltimosQuatroDigitos.trimmed().isEmpty()) {
        dados.UltimosQuatroDigitos = QStringLiteral("0000");
    }
    dados.DataExpiracao = FormatarDataExpiracao(dados.DataExpiracao);
}

void RegistrarFalhaTEF(const QString &texto)
{
    // Once per log file: a new day's log (or another program folder's) gets it again.
    static QSet<QString> registrados;
    const QString chave = ErrorLogFileName(QDate::currentDate()) + QLatin1Char('\n') + texto;
    if (registrados.contains(chave)) {
        return;
    }
    registrados.insert(chave);
    try {
        WriteErrorLog(texto);
    } catch (const Exception &) {
        // The failure is reported where it happened; the log is a record only.
    }
}

TTransacaoEfetuada &TListaTransacoesEfetuadas::Add(std::unique_ptr<TTransacaoEfetuada> item)
{
    m_itens.push_back(std::move(item));
    return *m_itens.back();
}

int TListaTransacoesEfetuadas::RemoverDocumento(const QString &cupom, const QString &data, const QString &hora)
{
    return int(std::erase_if(m_itens, [&](const std::unique_ptr<TTransacaoEfetuada> &t) {
        return t->CupomFiscal() == cupom && t->DataFiscal() == data && t->HoraFiscal() == hora;
    }));
}

void TListaTransacoesEfetuadas::definirArquivo()
{
    if (fArquivo.isEmpty()) {
        fArquivo = ProgramFolder() + QStringLiteral("ListaTransacoesEfetuadas.ini");
    }
}

void TListaTransacoesEfetuadas::GravarArquivo()
{
    using namespace UTEF;
    definirArquivo();
    // The file is read first so that the sections of a longer earlier list stay as they were;
    // it is rewritten whole through a temporary file and a rename, readable by its owner only.
    TIniFile ini(fArquivo);
    ini.WriteString(Geral, Qtde, QString::number(Count()));
    const QChar ponto = QLocale().decimalPoint().at(0);
    for (int i = 0; i < Count(); ++i) {
        const TTransacaoEfetuada &t = Items(i);
        const QString secao = QString::number(i);
        ini.WriteString(secao, QStringLiteral("NumeroControle"), Codificar(t.NumeroControle()));
        ini.WriteString(secao, QStringLiteral("COO"), QString::number(t.COO()));
        ini.WriteString(secao, QStringLiteral("FormaPgto"), Codificar(t.FormaPgto()));
        ini.WriteString(secao, QStringLiteral("Comprovante1Via"), Codificar(JuntarLinhas(t.Comprovante1Via())));
        ini.WriteString(secao, QStringLiteral("Comprovante2Via"), Codificar(JuntarLinhas(t.Comprovante2Via())));
        ini.WriteString(secao, QStringLiteral("QtdeParcelas"), QString::number(t.QtdeParcelas()));
        ini.WriteString(secao, QStringLiteral("ValorOperacao"), t.ValorOperacao().toPlain(ponto));
        ini.WriteString(secao, QStringLiteral("ImpressoCCD"),
                        t.ImpressoCCD() ? QStringLiteral("1") : QStringLiteral("0"));
        ini.WriteString(secao, QStringLiteral("Tipo"), QString::number(int(t.Tipo())));
        // What a restart needs to end the transaction, written only when known, so a file with
        // none of it keeps the layout above.
        const auto gravarSeHouver = [&](const QString &chave, const QString &valor) {
            if (valor.isEmpty()) {
                ini.DeleteKey(secao, chave);
            } else {
                ini.WriteString(secao, chave, Codificar(valor));
            }
        };
        gravarSeHouver(QStringLiteral("IdVenda"), t.IdVenda() > 0 ? QString::number(t.IdVenda()) : QString());
        gravarSeHouver(QStringLiteral("CupomFiscal"), t.CupomFiscal());
        gravarSeHouver(QStringLiteral("DataFiscal"), t.DataFiscal());
        gravarSeHouver(QStringLiteral("HoraFiscal"), t.HoraFiscal());
    }
    try {
        ini.UpdateFile();
    } catch (const Exception &e) {
        Exception::raiseWithPrefix(QStringLiteral("TListaTransacoesEfetuadas.GravarArquivo"), e.message());
    }
}

void TListaTransacoesEfetuadas::LerArquivo()
{
    using namespace UTEF;
    definirArquivo();
    const TIniFile ini(fArquivo);
    const int qtde = Inteiro(ini, Geral, Qtde);
    for (int i = 0; i < qtde; ++i) {
        const QString secao = QString::number(i);
        auto t = std::make_unique<TTransacaoEfetuada>();
        t->SetNumeroControle(Decodificar(ini.ReadString(secao, QStringLiteral("NumeroControle"), QString())));
        t->SetCOO(Inteiro(ini, secao, QStringLiteral("COO")));
        t->SetFormaPgto(Decodificar(ini.ReadString(secao, QStringLiteral("FormaPgto"), QString())));
        t->Comprovante1Via() =
            SepararLinhas(Decodificar(ini.ReadString(secao, QStringLiteral("Comprovante1Via"), QString())));
        t->Comprovante2Via() =
            SepararLinhas(Decodificar(ini.ReadString(secao, QStringLiteral("Comprovante2Via"), QString())));
        t->SetQtdeParcelas(Inteiro(ini, secao, QStringLiteral("QtdeParcelas")));
        // Written with the workstation's decimal separator; either separator reads back.
        QString valor = ini.ReadString(secao, QStringLiteral("ValorOperacao"), QString()).trimmed();
        valor.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        const Currency v = Currency::fromSql(valor, &ok);
        t->SetValorOperacao(ok ? v : Currency());
        t->SetImpressoCCD(ini.ReadString(secao, QStringLiteral("ImpressoCCD"), QString()).trimmed() ==
                          QLatin1String("1"));
        const int tipo = Inteiro(ini, secao, QStringLiteral("Tipo"));
        t->SetTipo(tipo >= int(ttCredito) && tipo <= int(ttPrivateLabel) ? TTipoTransacao(tipo) : ttCredito);
        bool idOk = false;
        const qint64 idVenda = ini.ReadString(secao, QStringLiteral("IdVenda"), QString()).trimmed().toLongLong(&idOk);
        t->SetIdVenda(idOk && idVenda > 0 ? idVenda : 0);
        t->SetDocumento(Decodificar(ini.ReadString(secao, QStringLiteral("CupomFiscal"), QString())),
                        Decodificar(ini.ReadString(secao, QStringLiteral("DataFiscal"), QString())),
                        Decodificar(ini.ReadString(secao, QStringLiteral("HoraFiscal"), QString())));
        Add(std::move(t));
    }
}

void TListaTransacoesEfetuadas::ApagaArquivo()
{
    if (!fArquivo.isEmpty()) {
        QFile::remove(fArquivo);
    }
}

ATEF::ATEF() : Hoje([] { return QDate::currentDate(); }) {}

ATEF::~ATEF() = default;

void ATEF::RegistrarTransacaoEfetuada(const TTransacao &transacao, const QStringList &via1, const QStringList &via2,
                                      Currency desconto, const QString &cupom, const QString &data,
                                      const QString &hora)
{
    auto t = std::make_unique<TTransacaoEfetuada>();
    t->SetNumeroControle(FNumeroControle);
    t->SetCOO(transacao.COO);
    t->SetFormaPgto(transacao.NomeFormaPG);
    t->Comprovante1Via() = via1;
    t->Comprovante2Via() = via2;
    t->SetQtdeParcelas(transacao.NumeroParcelas);
    t->SetValorOperacao(transacao.Valor - desconto);
    t->SetImpressoCCD(false);
    t->SetTipo(transacao.Tipo);
    t->SetDocumento(cupom, data, hora);
    fTransacoesEfetuadas.Add(std::move(t));
    fTransacoesEfetuadas.GravarArquivo();
    TipoImpressao = tiVenda;
}

void ATEF::RetomarPendentes(const std::function<bool(const TTransacaoEfetuada &)> &vendaGravada,
                            const std::function<bool(const TTransacaoEfetuada &)> &indecisa)
{
    // Confirmed first, each marked in the file at once: the undo that follows ends only what
    // no committed sale paid.
    bool manter = false;
    for (int i = 0; i < fTransacoesEfetuadas.Count(); ++i) {
        TTransacaoEfetuada &t = fTransacoesEfetuadas.Items(i);
        if (t.ImpressoCCD()) {
            continue;
        }
        if (!vendaGravada || !vendaGravada(t)) {
            manter = manter || (indecisa && indecisa(t));
            continue;
        }
        if (!Confirmacao(t.Tipo(), t.NumeroControle())) {
            throw Exception(QStringLiteral("A transação TEF %1 da venda %2 não foi confirmada.")
                                .arg(t.NumeroControle())
                                .arg(t.IdVenda()));
        }
        t.SetImpressoCCD(true);
        fTransacoesEfetuadas.GravarArquivo();
    }
    // The client undoes everything it holds at once: a card whose sale may still be finished
    // with its coupon keeps the whole client pending.
    if (!manter) {
        FinalizaTransacao();
    }
}

bool VendaGravadaComTransacao(TConexao &conexao, const TTransacaoEfetuada &transacao)
{
    const QString controle = transacao.NumeroControle().trimmed();
    if (transacao.IdVenda() <= 0 || controle.isEmpty()) {
        return false;
    }
    QSqlQuery q(conexao.Db());
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM contas c WHERE c.NumeroControle = ? AND ("
                             "(c.tpOrigem = ? AND c.idOrigem = ?) OR "
                             "(c.tpOrigem = ? AND c.idOrigem IN (SELECT m.idMovimentacao FROM movimentacao m "
                             "WHERE m.idVenda = ?)) OR "
                             "(c.tpOrigem = ? AND c.idOrigem IN (SELECT s.idServico FROM servicos s "
                             "WHERE s.idVenda = ?)))"));
    q.addBindValue(controle);
    q.addBindValue(TipoOrigemToStr(toVenda));
    q.addBindValue(transacao.IdVenda());
    q.addBindValue(TipoOrigemToStr(toMovimentacao));
    q.addBindValue(transacao.IdVenda());
    q.addBindValue(TipoOrigemToStr(toServico));
    q.addBindValue(transacao.IdVenda());
    if (!q.exec()) {
        throw Exception(q.lastError().text());
    }
    if (q.next() && q.value(0).toLongLong() > 0) {
        return true;
    }
    // Issued with its coupon: the sale is finished with it (on any register), never refunded.
    QSqlQuery cfe(conexao.Db());
    cfe.prepare(QStringLiteral("SELECT COUNT(*) FROM vendas WHERE idVenda = ? AND COALESCE(chaveCFe, '') <> '' "
                               "AND COALESCE(status, '') <> 'C'"));
    cfe.addBindValue(transacao.IdVenda());
    if (!cfe.exec()) {
        throw Exception(cfe.lastError().text());
    }
    return cfe.next() && cfe.value(0).toLongLong() > 0;
}

bool VendaIndecisaComTransacao(TConexao &conexao, const TTransacaoEfetuada &transacao)
{
    if (transacao.IdVenda() <= 0) {
        return false;
    }
    QSqlQuery q(conexao.Db());
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM vendas WHERE idVenda = ? AND COALESCE(sessaoCFe, 0) > 0 AND "
                             "COALESCE(chaveCFe, '') = '' AND status = 'A'"));
    q.addBindValue(transacao.IdVenda());
    if (!q.exec()) {
        throw Exception(q.lastError().text());
    }
    return q.next() && q.value(0).toLongLong() > 0;
}

QString ATEF::FormatarTexto(const QString &Texto, int N)
{
    if (N <= 0) {
        return QString();
    }
    return Texto.left(N).leftJustified(N, QLatin1Char(' '));
}

QString ATEF::FormatarInteiro(qint64 Valor, int N)
{
    if (N <= 0) {
        return QString();
    }
    return QString::number(Valor).left(N).rightJustified(N, QLatin1Char('0'));
}

QString ATEF::FormatarValor(Currency Valor, int N, int Decimais)
{
    if (N <= 0) {
        return QString();
    }
    const QString texto = RemoveSpecialChars(Valor.toFixed(Decimais, QLatin1Char(',')), true);
    return texto.left(N).rightJustified(N, QLatin1Char('0'));
}
