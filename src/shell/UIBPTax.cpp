/*
 * Refreshes the NCM dataset from a downloaded tax table when the period has changed.
 * AtualizaIBPTax decides whether a refresh is due, gets the address from URLIBPTax and has TIBPTax
 * fetch the file; DownloadTabela passes the bytes to AbrirTabela, which decodes, splits and checks
 * them. Rows reach Itens only once the whole table is accepted, so a broken file never touches the
 * dataset. The row changes and the new period are then confirmed together in one unit of work, or
 * undone together on an exception.
 */
#include "shell/UIBPTax.h"

#include "core/Exception.h"
#include "core/FileUtils.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "core/UUnidadeTrabalho.h"
#include "core/ufrmStatus.h"
#include "database/UDownload.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryDir>

namespace {

constexpr int UIBPTax_Colunas = 8; // code .. municipal rate: what the refresh needs

// One line split at semicolons outside double quotes; a doubled quote inside quotes is one quote.
QStringList UIBPTax_Campos(const QString &linha)
{
    // For example, 01;"x ""y"";z" gives two fields, 01 and x "y";z. A line ending in a semicolon
    // yields a last empty field, and an unclosed quote takes the rest of the line into its field.
    QStringList campos;
    QString atual;
    bool aspas = false;
    for (int i = 0; i < linha.size(); ++i) {
        const QChar c = linha.at(i);
        if (aspas) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < linha.size() && linha.at(i + 1) == QLatin1Char('"')) {
                    atual += c;
                    ++i;
                } else {
                    aspas = false;
                }
            } else {
                atual += c;
            }
        } else if (c == QLatin1Char('"')) {
            aspas = true;
        } else if (c == QLatin1Char(';')) {
            campos << atual;
            atual.clear();
        } else {
            atual += c;
        }
    }
    campos << atual;
    return campos;
}

// An empty rate counts as zero and is valid; "4,20" is read as "4.20". False means the text is no
// number.
bool UIBPTax_Aliquota(const QString &texto, Currency &valor)
{
    QString t = texto.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    if (t.isEmpty()) {
        valor = Currency();
        return true;
    }
    bool ok = false;
    valor = Currency::fromSql(t, &ok);
    return ok;
}

QString UIBPTax_Texto(const QByteArray &conteudo)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString texto = utf8(conteudo);
    // Bytes that are not valid UTF-8 are read again as Latin-1, where each byte is a character, so
    // this second reading cannot fail.
    if (utf8.hasError()) {
        texto = QString::fromLatin1(conteudo);
    }
    // A byte order mark left in place would keep the first heading from matching "codigo".
    if (texto.startsWith(QChar(0xFEFF))) {
        texto.remove(0, 1);
    }
    return texto;
}

} // namespace

bool TIBPTax::AbrirTabela(const QByteArray &conteudo)
{
    Itens.clear();
    m_erro.clear();
    QList<TIBPTaxItem> itens;
    // "\r\n" comes first in the pattern so that a Windows line end counts once and the line
    // numbers in the messages stay right. The split ignores quotes, so a quoted text cannot run
    // over two lines.
    const QStringList linhas = UIBPTax_Texto(conteudo).split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    bool cabecalho = false;
    int numero = 0;
    for (const QString &linha : linhas) {
        // Counted before blank lines are skipped, so the number is the line's place in the file.
        ++numero;
        if (linha.trimmed().isEmpty()) {
            continue;
        }
        const QStringList c = UIBPTax_Campos(linha);
        if (!cabecalho) {
            // The header names the columns; anything else (an error page) is not the table.
            if (c.size() < UIBPTax_Colunas || c.at(0).trimmed().compare(QLatin1String("codigo"), Qt::CaseInsensitive)) {
                m_erro = QStringLiteral("Arquivo não é uma tabela IBPTax.");
                return false;
            }
            cabecalho = true;
            continue;
        }
        TIBPTaxItem item;
        bool okTipo = false;
        if (c.size() < UIBPTax_Colunas) {
            m_erro = QStringLiteral("Linha %1 da tabela IBPTax incompleta.").arg(numero);
            return false;
        }
        item.Codigo = c.at(0).trimmed();
        item.Excecao = c.at(1).trimmed();
        item.Tipo = c.at(2).trimmed().toInt(&okTipo);
        item.Descricao = c.at(3).trimmed();
        if (item.Codigo.isEmpty() || !okTipo || !UIBPTax_Aliquota(c.at(4), item.NacionalFederal) ||
            !UIBPTax_Aliquota(c.at(5), item.ImportadosFederal) || !UIBPTax_Aliquota(c.at(6), item.Estadual) ||
            !UIBPTax_Aliquota(c.at(7), item.Municipal)) {
            m_erro = QStringLiteral("Linha %1 da tabela IBPTax inválida.").arg(numero);
            return false;
        }
        // The columns from here on are optional: a short row leaves them at their defaults, and a
        // date that does not parse becomes an invalid QDate without refusing the row.
        if (c.size() > 8) {
            item.VigenciaInicio = QDate::fromString(c.at(8).trimmed(), QStringLiteral("dd/MM/yyyy"));
        }
        if (c.size() > 9) {
            item.VigenciaFim = QDate::fromString(c.at(9).trimmed(), QStringLiteral("dd/MM/yyyy"));
        }
        if (c.size() > 10) {
            item.Chave = c.at(10).trimmed();
        }
        if (c.size() > 11) {
            item.Versao = c.at(11).trimmed();
        }
        if (c.size() > 12) {
            item.Fonte = c.at(12).trimmed();
        }
        itens << item;
    }
    if (itens.isEmpty()) {
        m_erro = QStringLiteral("Tabela IBPTax vazia.");
        return false;
    }
    // Assigned only here, so each refusal above leaves Itens empty.
    Itens = itens;
    return true;
}

bool TIBPTax::DownloadTabela()
{
    Itens.clear();
    m_erro.clear();
    if (URLDownload.trimmed().isEmpty()) {
        m_erro = QStringLiteral("Informe a URL");
        return false;
    }
    // The folder and the file in it are removed when this method returns, so the content is read
    // before that.
    QTemporaryDir pasta;
    if (!pasta.isValid()) {
        m_erro = pasta.errorString();
        return false;
    }
    TDownload download;
    download.URLDownload = URLDownload;
    download.FileName = pasta.filePath(QStringLiteral("ibptax.csv"));
    try {
        if (!download.Execute()) {
            m_erro = download.Erro();
            return false;
        }
    } catch (const Exception &e) {
        // An exception from the download becomes false plus Erro, the same result as an ordinary
        // failure.
        m_erro = e.message();
        return false;
    }
    QFile f(download.FileName);
    if (!f.open(QIODevice::ReadOnly)) {
        m_erro = f.errorString();
        return false;
    }
    return AbrirTabela(f.readAll());
}

int PeriodoIBPTax(const QDate &dia)
{
    return dia.month() / 6;
}

bool ServidorSecundario(TConexao &conexao)
{
    // Both conditions are needed: server 2 of 3 is secondary, while server 2 with a count of 1 is
    // not.
    return CfgInt(conexao, Cfg::MYSQL_IDSERV) != 1 && CfgInt(conexao, Cfg::MYSQL_QTDESERV) > 1;
}

QString URLIBPTax(TConexao &conexao, const QString &uf)
{
    const QString servico = InstallationSetting(QStringLiteral("ServicoIBPTax")).trimmed();
    // The state goes into the file name as given, "SP" making "TabelaIBPTaxSP.csv"; AtualizaIBPTax
    // trims it and makes it upper case beforehand.
    const QString padrao = servico.isEmpty() ? QString()
                                             : servico + QStringLiteral("/index.php?sdmon=files/TabelaIBPTax") + uf +
                                                   QStringLiteral(".csv");
    return CfgText(conexao, Cfg::InfoGeral_IBPTaxURL, padrao).trimmed();
}

TResultadoIBPTax AtualizaIBPTax(TConexao &conexao, TDataSet &zqNcm, const QString &uf, const QDate &hoje)
{
    const bool secundario = ServidorSecundario(conexao);
    const int periodo = PeriodoIBPTax(hoje);
    // Any difference counts, not only a higher number: going from 2 in December to 0 in January
    // also calls for a refresh. This test comes first, so PeriodoAtual is returned even when the
    // state is missing or the server is secondary.
    if (periodo == CfgInt(conexao, Cfg::InfoGeral_IBPTaxSemestre)) {
        return TResultadoIBPTax::PeriodoAtual;
    }
    const QString estado = uf.trimmed().toUpper();
    if (estado.isEmpty() || estado == QLatin1String("EX")) {
        return TResultadoIBPTax::SemUF;
    }
    if (secundario) {
        return TResultadoIBPTax::Secundario;
    }
    ShowStatusText(QStringLiteral("Baixando tabela IBPTax"));
    TIBPTax tabela;
    tabela.URLDownload = URLIBPTax(conexao, estado);
    // Without internet the download fails like any other: the refresh is tried at the next start.
    if (!tabela.DownloadTabela()) {
        return TResultadoIBPTax::FalhaDownload;
    }
    // Opened only after the download has finished, so no unit of work waits on the network.
    TUnidadeTrabalho unidade(conexao);
    try {
        zqNcm.Close();
        zqNcm.Open();
        ShowStatusText(QStringLiteral("Atualizando Registros NCMs"));
        QHash<QString, int> linhas;
        zqNcm.First();
        // Maps each code to its record number, counted from 1, so that the loop below finds a row
        // without searching the dataset for every item.
        for (int i = 1; i <= zqNcm.RecordCount(); ++i) {
            zqNcm.SetRecNo(i);
            linhas.insert(zqNcm.FieldByName(QStringLiteral("codNcm"))->AsString(), i);
        }
        for (const TIBPTaxItem &item : tabela.Itens) {
            // NBS service codes have no place in the goods classification; a code longer than
            // the column would be cut into another code.
            if (item.Tipo == 1 || item.Codigo.size() > 8) {
                continue;
            }
            const auto achou = linhas.constFind(item.Codigo);
            if (achou != linhas.constEnd()) {
                zqNcm.SetRecNo(achou.value());
                zqNcm.Edit();
            } else {
                zqNcm.Append();
            }
            zqNcm.FieldByName(QStringLiteral("codNcm"))->SetAsString(item.Codigo);
            // The description is cut to its first 100 characters.
            zqNcm.FieldByName(QStringLiteral("descricao"))->SetAsString(item.Descricao.left(100));
            zqNcm.FieldByName(QStringLiteral("pNacional"))->SetAsCurrency(item.NacionalFederal);
            zqNcm.FieldByName(QStringLiteral("pInternacional"))->SetAsCurrency(item.ImportadosFederal);
            zqNcm.FieldByName(QStringLiteral("pEstadual"))->SetAsCurrency(item.Estadual);
            zqNcm.FieldByName(QStringLiteral("pMunicipal"))->SetAsCurrency(item.Municipal);
            zqNcm.Post();
            // A code just added joins the map, so a later row with the same code, such as one with
            // another exception, edits that record instead of adding a second; the last row's
            // values stay.
            if (achou == linhas.constEnd()) {
                linhas.insert(item.Codigo, zqNcm.RecNo());
            }
        }
        // Recorded before the confirmation so that rows and period stand or fall together; a
        // period saved without its rows would make the next call return PeriodoAtual.
        SetCfgInt(conexao, Cfg::InfoGeral_IBPTaxSemestre, periodo);
        unidade.Confirmar();
        zqNcm.Close();
    } catch (...) {
        // A record still being edited is cancelled before the dataset closes; then the unit of
        // work is undone and the same exception goes on to the caller.
        if (zqNcm.Active()) {
            zqNcm.Cancel();
            zqNcm.Close();
        }
        unidade.Desfazer();
        throw;
    }
    return TResultadoIBPTax::Atualizado;
}
