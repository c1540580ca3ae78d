/*
 * Holds the rules of internal supply requests apart from their screens: filtering the list,
 * turning a request into a stock exit, cancelling that exit and printing the two receipts. The
 * filter and the exit both rewrite one fixed line of a query's text, so those queries must keep
 * their line layout. Printing takes two steps: DadosImpressao copies the request, its items and
 * the company data into a plain structure, and a print function lays this out on the printer it is
 * given. Database errors are thrown to the caller, except in AplicarFiltro, which shows a message
 * and returns false, and in EstoqueUso, which returns 0.
 */
#include "stock/USolicitacao.h"

#include "core/DateHelpers.h"
#include "core/Exception.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "core/UConfig.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "devices/UMiniImpressora.h"
#include "shell/UVariaveisGlobais.h"

#include <QRegularExpression>

#include <QSqlError>
#include <QSqlQuery>
#include <QTime>
#include <QVariant>
#include <algorithm>

namespace {

// A column the query does not have and a NULL value both give an empty text, so a receipt can be
// built from queries with fewer columns.
QString USolicitacao_Texto(const TDataSet &d, const char *campo)
{
    const TField *f = d.FindField(QString::fromLatin1(campo));
    return f && !f->IsNull() ? f->AsString() : QString();
}

// A quantity as the receipts print it: no trailing zeros, the decimal comma.
QString USolicitacao_Qtde(const TField *f)
{
    if (!f || f->IsNull()) {
        return QStringLiteral("0");
    }
    QString t = f->AsString();
    // Zeros are cut just when there is a decimal point, otherwise "100" would become "1". "2.500"
    // ends as "2,5", and "3.000" passes through "3." and ends as "3".
    if (t.contains(QLatin1Char('.'))) {
        while (t.endsWith(QLatin1Char('0'))) {
            t.chop(1);
        }
        if (t.endsWith(QLatin1Char('.'))) {
            t.chop(1);
        }
    }
    return t.replace(QLatin1Char('.'), QLatin1Char(','));
}

TFonteMiniImpressora USolicitacao_FonteTitulo()
{
    TFonteMiniImpressora f;
    f.Alinhamento = TAlinhamento::Centralizado;
    f.Densidade = TDensidade::Expandido;
    f.Negrito = true;
    f.DuplaAltura = true;
    return f;
}

TFonteMiniImpressora USolicitacao_FonteNegrito()
{
    TFonteMiniImpressora f;
    f.Negrito = true;
    return f;
}

TFonteMiniImpressora USolicitacao_FonteDireita()
{
    TFonteMiniImpressora f;
    f.Alinhamento = TAlinhamento::ADireita;
    return f;
}

// Lines 1 to 5 of both outputs: logo, company name, street, city and phone.
void USolicitacao_Cabecalho(AMiniImpressora &imp, const Solicitacao::TDadosImpressao &d,
                            const TFonteMiniImpressora &negrito, const TFonteMiniImpressora &direita)
{
    imp.AddImagem();
    imp.AddTexto(d.RazaoSocial, &negrito);
    imp.AddTexto(d.Logradouro + QStringLiteral(", ") + d.Numero + QStringLiteral(", ") + d.Bairro, &negrito);
    imp.AddTexto(d.Cidade + QLatin1Char('-') + d.UF, &negrito);
    imp.AddTexto(Solicitacao::TelefoneFormatado(d.Tel), &direita);
}

QString USolicitacao_Momento(const QDateTime &m)
{
    // An unset moment prints as the current time.
    return Datas::ToBRDateTime(m.isValid() ? m : QDateTime::currentDateTime());
}

} // namespace

namespace Solicitacao {

QString Situacao(const QString &status)
{
    // The position in the list is the stored status code, from 0 for "Montando" to 4 for
    // "Cancelada", so the order must not change.
    static const QStringList palavras{QStringLiteral("Montando"), QStringLiteral("Aguardando"),
                                      QStringLiteral("Negada"), QStringLiteral("Autorizada"),
                                      QStringLiteral("Cancelada")};
    bool ok = false;
    const int s = status.trimmed().toInt(&ok);
    // The conversion flag matters because a failed toInt gives 0, which would read as "Montando";
    // an empty or unknown status gives an empty text.
    return ok && s >= 0 && s < palavras.size() ? palavras.at(s) : QString();
}

QString MotivoGravado(const QString &motivo)
{
    // A longer reason is cut without notice instead of being refused.
    return motivo.left(TamanhoMotivo);
}

QString CondicaoFiltro(const TFiltro &filtro)
{
    // The query must name the requests s and the sectors se. The :sol names must match those
    // AplicarFiltro binds.
    QString c = QStringLiteral("(1=1) AND s.dtEmissao BETWEEN :solIni AND :solFim");
    // An explicit status wins over SemMontando, so choosing status 0 lists the requests still
    // being put together even when that flag is set.
    if (filtro.Status >= 0) {
        c += QStringLiteral(" AND s.status = :solStatus");
    } else if (filtro.SemMontando) {
        c += QStringLiteral(" AND s.status <> 0");
    }
    if (filtro.IdSetor > 0) {
        c += QStringLiteral(" AND se.idSetor = :solSetor");
    }
    if (filtro.IdSolicitante > 0) {
        c += QStringLiteral(" AND s.idSolicitante = :solSolicitante");
    }
    return c;
}

bool AplicarFiltro(TDataSet &query, const TFiltro &filtro, const QString &caption)
{
    // Kept outside the try so that the handler can put the old text back.
    const QStringList antes = query.SQL();
    try {
        if (antes.size() < 8) {
            throw Exception(QStringLiteral("O texto da consulta não tem a linha do filtro."));
        }
        QStringList linhas = antes;
        linhas[5] = (linhas[4].isEmpty() ? QStringLiteral("WHERE ") : QStringLiteral("AND ")) + CondicaoFiltro(filtro);
        query.SetSQL(linhas);
        query.SetParam(QStringLiteral("solIni"), filtro.Inicio);
        query.SetParam(QStringLiteral("solFim"), filtro.Fim);
        // The values are set whatever the filter chose. Without a status the -1 is raised to 0,
        // which has no effect because the condition then does not mention :solStatus.
        query.SetParam(QStringLiteral("solStatus"), QString::number(qMax(filtro.Status, 0)));
        query.SetParam(QStringLiteral("solSetor"), filtro.IdSetor);
        query.SetParam(QStringLiteral("solSolicitante"), filtro.IdSolicitante);
        query.Open();
        return true;
    } catch (const Exception &e) {
        // The list goes back to its previous text and is opened again, so a failed filter does not
        // leave the query on the rejected text.
        query.SetSQL(antes);
        try {
            query.Open();
        } catch (const Exception &) {
            // The error shown below says why the rows are not there.
        }
        ShowMessageBox(QStringLiteral("Erro ao fazer\"\r") + e.message(), caption, MsgFlags::Error);
        return false;
    }
}

int CodigoDoItem(const QString &texto, int nenhum)
{
    // Reads the code in front of texts such as "[12] Almoxarifado", which gives 12. Nine digits at
    // most keep the number within an int; a longer code does not match and returns `nenhum`.
    static const QRegularExpression re(QStringLiteral("^\\s*\\[\\s*(\\d{1,9})\\s*\\]"));
    const QRegularExpressionMatch m = re.match(texto);
    return m.hasMatch() ? m.captured(1).toInt() : nenhum;
}

QString TextoQuantidade(const TField *qtde)
{
    return USolicitacao_Qtde(qtde);
}

int EstoqueUso(TConexao &conexao)
{
    bool ok = false;
    QString texto;
    try {
        texto = CfgCode(conexao, Cfg::NFe_EstoquePadraoUSO, QString());
    } catch (const Exception &) {
        return 0; // a value that does not read counts as not set
    }
    const int id = texto.trimmed().toInt(&ok);
    // Text that is not a number, zero and negative values all come back as 0, so callers have one
    // value to test for a missing setting.
    return ok && id > 0 ? id : 0;
}

// Accepts whole positive numbers: " 12 " gives 12, while "2,5", "-1" and an empty text give 0.
int QuantidadeInteira(const QString &texto)
{
    bool ok = false;
    const int q = texto.trimmed().toInt(&ok);
    return ok && q > 0 ? q : 0;
}

// Writes one exit movement of type "SUC" for the request on the current row of `solicitacao` and
// copies its items. No transaction is begun here, so a caller that needs the movement and its
// items stored together must already hold one.
void GerarMovimentacao(TDataSet &movimentacao, TDataSet &itensMov, TDataSet &solicitacao, TDataSet &itens,
                       int idEstoque, const QString &idOperador)
{
    TConexao *conexao = movimentacao.Connection();
    if (!conexao) {
        throw Exception(QStringLiteral("GerarMovimentacao\rA conexão com o banco de dados não foi criada."));
    }
    const QStringList sqlMov = movimentacao.SQL();
    try {
        QSqlQuery uuid(conexao->Db());
        if (!uuid.exec(QStringLiteral("SELECT UUID()")) || !uuid.next()) {
            throw Exception(SQLErrorText(uuid.lastError()));
        }
        // Opened empty: only the new movement is read.
        QStringList linhas = sqlMov;
        if (linhas.size() < 8) {
            throw Exception(QStringLiteral("O texto da consulta de movimentações não tem a linha do filtro."));
        }
        // Uses the same line layout as AplicarFiltro. The condition is never true, so the dataset
        // opens without rows and just takes the append.
        linhas[5] = (linhas[4].isEmpty() ? QStringLiteral("WHERE ") : QStringLiteral("AND ")) + QStringLiteral("(1=2)");
        movimentacao.SetSQL(linhas);
        movimentacao.Open();
        // The items stay closed until the movement has been posted and its number is known.
        itensMov.Close();

        const QDate hoje = QDate::currentDate();
        const QTime agora = QTime::currentTime();
        movimentacao.Append();
        const auto set = [&movimentacao](const char *campo, const QVariant &v) {
            movimentacao.FieldByName(QString::fromLatin1(campo))->SetValue(v);
        };
        set("stMov", QStringLiteral("E"));
        set("tpNota", QStringLiteral("SUC"));
        set("modoMov", QStringLiteral("S"));
        set("idSolicitacao", solicitacao.FieldByName(QStringLiteral("idSolicitacao"))->Value());
        set("uuId", uuid.value(0).toString());
        set("dtMovimentacao", hoje);
        set("dtEmissao", hoje);
        set("hrMovimentacao", agora);
        set("hrEmissao", agora);
        set("docProprio", QStringLiteral("S"));
        // Without a valid operator number the column is left unset instead of receiving 0.
        bool temOperador = false;
        const int operador = idOperador.toInt(&temOperador);
        if (temOperador && operador > 0) {
            set("idOperador", operador);
        }
        movimentacao.Post();
        const QVariant idMov = movimentacao.FieldByName(QStringLiteral("idMovimentacao"))->Value();
        // The items refer to the movement by this number, so without it they would have no parent;
        // stopping here avoids writing them.
        if (idMov.isNull()) {
            throw Exception(QStringLiteral("A movimentação não recebeu o seu número."));
        }

        itensMov.Open();
        if (!itens.Active()) {
            itens.Open();
        }
        // The request's items in item order, whatever order the grid shows.
        QList<int> ordem;
        const TField *fItem = itens.FieldByName(QStringLiteral("idItem"));
        // Row indexes are sorted instead of the dataset itself, which leaves its order and cursor
        // alone. Item numbers 3, 1, 2 in rows 0, 1, 2 give the order 1, 2, 0.
        for (int i = 0; i < itens.RecordCount(); ++i) {
            ordem << i;
        }
        std::stable_sort(ordem.begin(), ordem.end(), [&itens, fItem](int a, int b) {
            return itens.RowValue(a, fItem).toInt() < itens.RowValue(b, fItem).toInt();
        });
        for (const int linha : ordem) {
            const auto valor = [&itens, linha](const char *campo) {
                return itens.RowValue(linha, itens.FieldByName(QString::fromLatin1(campo)));
            };
            itensMov.Append();
            itensMov.FieldByName(QStringLiteral("idMovimentacao"))->SetValue(idMov);
            itensMov.FieldByName(QStringLiteral("idItem"))->SetValue(valor("idItem"));
            itensMov.FieldByName(QStringLiteral("idProduto"))->SetValue(valor("idProduto"));
            itensMov.FieldByName(QStringLiteral("qtde"))->SetValue(valor("qtde"));
            // Every item leaves from the one location passed in, whatever the request's own rows
            // say.
            itensMov.FieldByName(QStringLiteral("idEstoque"))->SetValue(idEstoque);
            // Whatever is not "S", NULL included, is stored as "N". The stock reports count an
            // item just when the column is exactly 'N', so a NULL copied as it is would be left
            // out of them.
            const QString cancelado = valor("cancelado").toString().trimmed().toUpper();
            itensMov.FieldByName(QStringLiteral("cancelado"))
                ->SetValue(cancelado == QLatin1String("S") ? QStringLiteral("S") : QStringLiteral("N"));
            itensMov.Post();
        }
    } catch (...) {
        // A row still being edited is discarded before the datasets are closed. A second error in
        // here is swallowed so that the final throw passes on the first one.
        try {
            if (movimentacao.State() == TDataSetState::dsInsert || movimentacao.State() == TDataSetState::dsEdit) {
                movimentacao.Cancel();
            }
            if (itensMov.State() == TDataSetState::dsInsert || itensMov.State() == TDataSetState::dsEdit) {
                itensMov.Cancel();
            }
        } catch (const Exception &) {
            // The first error is the one that counts.
        }
        itensMov.Close();
        movimentacao.SetSQL(sqlMov);
        throw;
    }
    itensMov.Close();
    // The query gets its own text back on success as on failure, so its next user does not find
    // the condition that matches nothing.
    movimentacao.SetSQL(sqlMov);
}

int CancelarMovimentacoes(TConexao &conexao, qint64 idSolicitacao, const QString &motivo)
{
    QSqlQuery q(conexao.Db());
    // Just effective "SUC" movements are touched, so a second call changes nothing and returns 0.
    // The rows stay in the table, but with stMov 'C' their items no longer pass the stock reports'
    // item condition.
    q.prepare(QStringLiteral("UPDATE movimentacao SET stMov = 'C', motivoCancelamento = ? "
                             "WHERE idSolicitacao = ? AND tpNota = 'SUC' AND stMov = 'E'"));
    q.addBindValue(Solicitacao::MotivoGravado(motivo));
    q.addBindValue(idSolicitacao);
    if (!q.exec()) {
        throw Exception(SQLErrorText(q.lastError()));
    }
    return q.numRowsAffected();
}

bool SemMiniImpressora()
{
    return TConfigIni::GetInstance()->MiniImpressora()->Fabricante() == int(TImpressoras::impNenhuma);
}

QString TextoAplicacao()
{
    return QStringLiteral("Kelmora");
}

QString TelefoneFormatado(const QString &tel)
{
    // Cuts at fixed places, so it expects ten bare digits with the area code first: "1133334444"
    // prints as "(11)3333-4444".
    return QLatin1Char('(') + tel.mid(0, 2) + QLatin1Char(')') + tel.mid(2, 4) + QLatin1Char('-') + tel.mid(6, 4);
}

void ImprimirTicket(AMiniImpressora &imp, const TDadosImpressao &d)
{
    const TFonteMiniImpressora titulo = USolicitacao_FonteTitulo();
    // Not constant like the other fonts, because its bold is switched off for the closing lines.
    TFonteMiniImpressora negrito = USolicitacao_FonteNegrito();
    const TFonteMiniImpressora direita = USolicitacao_FonteDireita();
    const TFonteMiniImpressora normal;
    USolicitacao_Cabecalho(imp, d, negrito, direita);
    imp.AddTexto(QStringLiteral("Solicitação USO/CONSUMO"), &titulo);
    imp.AddTexto(QString(57, QLatin1Char('#')), &negrito);
    imp.AddTexto(USolicitacao_Momento(d.Momento), &direita);
    imp.AddTexto(QStringLiteral(" "), &negrito);
    imp.AddTexto(QStringLiteral("Cód. Solicitação: ") +
                     QString::number(d.IdSolicitacao).rightJustified(8, QLatin1Char('0')),
                 &negrito);
    imp.AddTexto(QStringLiteral("Solicitante: ") + d.Solicitante, &negrito);
    imp.AddTexto(QStringLiteral("Setor: ") + d.Setor, &negrito);
    imp.AddTexto(QString(48, QLatin1Char('=')), &negrito);
    imp.AddTexto(QStringLiteral("Itens:"), &negrito);
    imp.AddTexto(QString(48, QLatin1Char('-')), &negrito);
    // The line adds up to the 48 characters of the rules around it: 8 for the key, 1 blank, 28 for
    // the name, 7 for " Qtde: " and 4 for the quantity, which is filled with zeros, so "2,5"
    // prints as "02,5".
    for (const TItemImpressao &i : d.Itens) {
        // A longer name is printed whole: it pushes the quantity to the right.
        imp.AddTexto(QString::number(i.IdProduto).rightJustified(8, QLatin1Char('0')) + QLatin1Char(' ') +
                         i.Nome.leftJustified(28, QLatin1Char(' ')) + QStringLiteral(" Qtde: ") +
                         i.Qtde.rightJustified(4, QLatin1Char('0')),
                     &negrito);
    }
    negrito.Negrito = false;
    imp.AddTexto(QString(48, QLatin1Char('-')), &negrito);
    imp.AddTexto(QStringLiteral("Data da Solicitação: ") + USolicitacao_Momento(d.Momento), &negrito);
    imp.AddTexto(QString(48, QLatin1Char('=')), &negrito);
    imp.AddTexto(TextoAplicacao(), &negrito);
    imp.AddTexto(QString(57, QLatin1Char('#')), &normal);
    // Comes last, after all the lines have been added.
    imp.Imprimir(true);
}

void ImprimirComprovanteEntrega(AMiniImpressora &imp, const TDadosImpressao &d)
{
    const TFonteMiniImpressora titulo = USolicitacao_FonteTitulo();
    TFonteMiniImpressora negrito = USolicitacao_FonteNegrito();
    const TFonteMiniImpressora direita = USolicitacao_FonteDireita();
    const TFonteMiniImpressora normal;
    USolicitacao_Cabecalho(imp, d, negrito, direita);
    imp.AddTexto(QStringLiteral("COMPROVANTE DE ENTREGA"), &titulo);
    imp.AddTexto(QString(48, QLatin1Char('#')), &negrito);
    imp.AddTexto(USolicitacao_Momento(d.Momento), &direita);
    imp.AddTexto(QStringLiteral(" "), &negrito);
    imp.AddTexto(QStringLiteral("Cód. Solicitação: ") +
                     QString::number(d.IdSolicitacao).rightJustified(8, QLatin1Char('0')),
                 &negrito);
    imp.AddTexto(QStringLiteral("Solicitante: ") + d.Solicitante, &negrito);
    imp.AddTexto(QStringLiteral("Setor: ") + d.Setor, &negrito);
    imp.AddTexto(QString(48, QLatin1Char('=')), &negrito);
    imp.AddTexto(QStringLiteral("Itens:"), &negrito);
    imp.AddTexto(QString(48, QLatin1Char('-')), &negrito);
    // Here the parts are joined without padding, as in "42-Caneta-Qtde: 2,5", so the columns do
    // not line up as on the ticket.
    for (const TItemImpressao &i : d.Itens) {
        imp.AddTexto(QString::number(i.IdProduto) + QLatin1Char('-') + i.Nome + QStringLiteral("-Qtde: ") + i.Qtde,
                     &negrito);
    }
    negrito.Negrito = false;
    imp.AddTexto(QString(48, QLatin1Char('-')), &negrito);
    imp.AddTexto(QStringLiteral("Data do Recebimento: ") + USolicitacao_Momento(d.Momento), &negrito);
    imp.AddTexto(QStringLiteral("Recebemos o(s) objeto(s) acima descriminado."), &negrito);
    imp.AddTexto(QString(48, QLatin1Char('=')), &negrito);
    // Blank lines leave room on the paper for writing by hand; the same is done for the second
    // name.
    for (int i = 0; i < 3; ++i) {
        imp.AddTexto(QStringLiteral(" "), &negrito);
    }
    imp.AddTexto(QStringLiteral("Recebido Por:"), &normal);
    imp.AddTexto(QString(48, QLatin1Char('-')), &negrito);
    for (int i = 0; i < 3; ++i) {
        imp.AddTexto(QStringLiteral(" "), &negrito);
    }
    imp.AddTexto(QStringLiteral("Entregue Por:"), &normal);
    imp.AddTexto(QString(48, QLatin1Char('-')), &negrito);
    imp.AddTexto(TextoAplicacao(), &negrito);
    imp.AddTexto(QString(48, QLatin1Char('#')), &normal);
    imp.Imprimir(true);
}

// Reads the request from the current row of `solicitacao` and the company from the global Empresa.
// The result holds copies, so printing no longer depends on either dataset.
TDadosImpressao DadosImpressao(TDataSet &solicitacao, TDataSet &itens)
{
    TDadosImpressao d;
    d.IdSolicitacao = solicitacao.FieldByName(QStringLiteral("idSolicitacao"))->AsInt64();
    d.Solicitante = USolicitacao_Texto(solicitacao, "nomeSolicitante");
    d.Setor = USolicitacao_Texto(solicitacao, "nomeSetor");
    d.RazaoSocial = Empresa.RazaoSocial;
    d.Logradouro = Empresa.Logradouro;
    d.Numero = Empresa.Numero;
    d.Bairro = Empresa.Bairro;
    d.Cidade = Empresa.Cidade;
    d.UF = Empresa.UF;
    d.Tel = Empresa.Tel;
    // Taken once, so both places where a receipt prints the moment show the same time.
    d.Momento = QDateTime::currentDateTime();
    if (!itens.Active()) {
        itens.Open();
    }
    // Walks the dataset itself, so its cursor is left at the end; a caller that needs its former
    // row has to go back to it.
    for (itens.First(); !itens.Eof(); itens.Next()) {
        TItemImpressao i;
        i.IdProduto = itens.FieldByName(QStringLiteral("idProduto"))->AsInt64();
        i.Nome = USolicitacao_Texto(itens, "nome");
        // Formatted here, so the print functions use the quantity as ready text.
        i.Qtde = USolicitacao_Qtde(itens.FieldByName(QStringLiteral("qtde")));
        d.Itens << i;
    }
    return d;
}

} // namespace Solicitacao
