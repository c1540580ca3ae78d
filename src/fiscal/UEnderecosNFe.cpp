/*
 * Keeps the NFe service addresses in one hash and answers lookups against it. Loading copies the
 * current rows, adds the new ones to the copy and stores it only when the whole input was
 * accepted, so a failed load leaves the earlier table in force. Table text and published lists
 * feed the same hash, and the row inserted last under a key wins. Rows are stored and searched
 * through the same key builder, which evens out case and service aliases. A lookup goes from the
 * exact key to the wildcards and follows "=X" values to another authority.
 */
#include "fiscal/UEnderecosNFe.h"

#include "core/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>

namespace UEnderecosNFe {

// Both the loaders and Url must build keys here, or stored rows would not be found. UF goes to
// upper case and service to lower case, while the environment is kept as given: 55, "sp", "2",
// "NfeAutorizacao4" becomes "55;SP;2;nfeautorizacao4".
QString Chave(int modelo, const QString &uf, const QString &ambiente, const QString &servico)
{
    // The published lists call the NFC-e QR-code page NfeConsultaQR; older tables QRCode.
    QString s = servico.toLower();
    if (s == QLatin1String("qrcode")) {
        s = QStringLiteral("nfeconsultaqr");
    }
    return QString::number(modelo) + QLatin1Char(';') + uf.toUpper() + QLatin1Char(';') + ambiente + QLatin1Char(';') +
           s;
}

// In bytes, 1,048,576. Both readers compare the file size with it before readAll, so a wrong, huge
// file is refused without being brought into memory; a file of exactly this size still passes.
constexpr qint64 TamanhoMaximoTabela = 1024 * 1024;

bool EnderecoValido(const QString &endereco)
{
    return QUrl(endereco, QUrl::StrictMode).isValid() &&
           (endereco.startsWith(QLatin1String("https://")) || endereco.startsWith(QLatin1String("http://")));
}

// The rows of a published list after its header, which must be `cabecalho`; false with the reason.
bool LerLista(const QString &arquivo, const QString &cabecalho, QList<QStringList> &linhas, QString &erro)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) {
        erro = QStringLiteral("Não foi possível ler a tabela de endereços da NFe: %1").arg(arquivo);
        return false;
    }
    if (f.size() > TamanhoMaximoTabela) {
        erro = QStringLiteral("A tabela de endereços da NFe é grande demais: %1").arg(arquivo);
        return false;
    }
    const QStringList texto = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    // The header fixes the width of each row: "model\tuf\tauthority" has two tabs, hence three
    // columns.
    const int colunas = int(cabecalho.count(QLatin1Char('\t'))) + 1;
    // An empty file yields one empty string and fails here as a wrong header. Trimming also drops
    // the carriage return of a file with Windows line ends.
    if (texto.value(0).trimmed() != cabecalho) {
        erro = QStringLiteral("Cabeçalho da tabela de endereços da NFe diferente de \"%1\": %2")
                   .arg(QString(cabecalho).replace(QLatin1Char('\t'), QLatin1Char(' ')), arquivo);
        return false;
    }
    for (qsizetype n = 1; n < texto.size(); ++n) {
        QString bruta = texto.at(n);
        // Only the carriage return is cut, not all trailing blanks: a webservices.tsv row with an
        // empty url ends in a tab, and trimming that tab would leave six columns instead of seven
        // and refuse the row.
        if (bruta.endsWith(QLatin1Char('\r'))) {
            bruta.chop(1);
        }
        if (bruta.trimmed().isEmpty()) {
            continue;
        }
        const QStringList c = bruta.split(QLatin1Char('\t'));
        if (c.size() != colunas) {
            // Index 1 is the second line of the file, so n + 1 gives the number an editor shows.
            erro = QStringLiteral("Linha %1 de %2 fora do formato.").arg(n + 1).arg(arquivo);
            return false;
        }
        linhas << c;
    }
    return true;
}

} // namespace UEnderecosNFe

// The name is joined with no separator, so ProgramFolder() has to end in one. A setting of blanks
// only counts as unset.
QString TEnderecosNFe::ArquivoPadrao(const QString &configurado)
{
    return configurado.trimmed().isEmpty() ? ProgramFolder() + QStringLiteral("EnderecosNFe.txt")
                                           : configurado.trimmed();
}

bool TEnderecosNFe::Carregar(const QString &arquivo, QString &erro)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) {
        erro = QStringLiteral("Não foi possível ler a tabela de endereços da NFe: %1").arg(arquivo);
        return false;
    }
    if (f.size() > UEnderecosNFe::TamanhoMaximoTabela) {
        erro = QStringLiteral("A tabela de endereços da NFe é grande demais: %1").arg(arquivo);
        return false;
    }
    // The absolute folder goes along so that "@folder" lines resolve beside the table file and not
    // from the working directory.
    return CarregarTexto(f.readAll(), erro, QFileInfo(arquivo).absolutePath());
}

bool TEnderecosNFe::CarregarPublicados(const QString &pasta, QString &erro)
{
    const QDir dir(pasta);
    QList<QStringList> autoridades;
    QList<QStringList> servicos;
    if (!UEnderecosNFe::LerLista(dir.filePath(QStringLiteral("authorities.tsv")),
                                 QStringLiteral("model\tuf\tauthority"), autoridades, erro) ||
        !UEnderecosNFe::LerLista(dir.filePath(QStringLiteral("webservices.tsv")),
                                 QStringLiteral("model\tauthority\ttpAmb\tservice\toperation\tversion\turl"), servicos,
                                 erro)) {
        return false;
    }
    QHash<QString, QString> linhas = m_linhas;
    for (const QStringList &a : std::as_const(autoridades)) {
        const QString uf = a.at(1).trimmed().toUpper();
        const QString autoridade = a.at(2).trimmed().toUpper();
        if (uf.isEmpty() || autoridade.isEmpty()) {
            erro = QStringLiteral("authorities.tsv traz uma UF sem autoridade.");
            return false;
        }
        // A UF that is its own authority gets no row, since "=SP" under SP would send Url round in
        // a circle. For the others, a row 55, AC, SVRS is stored as "55;AC;*;*" with the value
        // "=SVRS", which any more specific line for AC overrides.
        if (autoridade != uf) {
            linhas.insert(UEnderecosNFe::Chave(a.at(0).toInt(), uf, QStringLiteral("*"), QStringLiteral("*")),
                          QLatin1Char('=') + autoridade);
        }
    }
    for (const QStringList &w : std::as_const(servicos)) {
        const QString endereco = w.at(6).trimmed();
        // Skipping inserts nothing, so an entry already held under that key stays.
        if (endereco.isEmpty()) {
            continue; // a service the authority does not offer
        }
        if (!UEnderecosNFe::EnderecoValido(endereco)) {
            erro = QStringLiteral("Endereço inválido em webservices.tsv: %1").arg(endereco);
            return false;
        }
        linhas.insert(UEnderecosNFe::Chave(w.at(0).toInt(), w.at(1).trimmed(), w.at(2).trimmed(), w.at(3).trimmed()),
                      endereco);
    }
    m_linhas = linhas;
    erro.clear();
    return true;
}

bool TEnderecosNFe::CarregarTexto(const QByteArray &texto, QString &erro, const QString &pasta)
{
    // The "@" branch overwrites m_linhas midway, so the table as it stood before the call is kept
    // apart to be put back on any later failure.
    const QHash<QString, QString> antes = m_linhas;
    QHash<QString, QString> linhas = m_linhas;
    int n = 0;
    for (const QString &bruta : QString::fromUtf8(texto).split(QLatin1Char('\n'))) {
        ++n;
        const QString linha = bruta.trimmed();
        if (linha.isEmpty() || linha.startsWith(QLatin1Char('#'))) {
            continue;
        }
        if (linha.startsWith(QLatin1Char('@'))) {
            // CarregarPublicados starts from m_linhas, so the rows gathered so far are handed over
            // first and the merged result is taken back afterwards. That keeps file order: the
            // lists win over lines above the "@" and lose to lines below it.
            m_linhas = linhas;
            const QString lista = QDir(pasta.isEmpty() ? QDir::currentPath() : pasta).filePath(linha.mid(1).trimmed());
            if (!CarregarPublicados(lista, erro)) {
                m_linhas = antes;
                return false;
            }
            linhas = m_linhas;
            continue;
        }
        // The fields are read with value(), which gives an empty string past the end, so a short
        // line reaches the size test below. An address containing a semicolon makes more than five
        // parts and is refused.
        const QStringList c = linha.split(QLatin1Char(';'));
        bool modeloOk = false;
        const int modelo = c.value(0).trimmed().toInt(&modeloOk);
        const QString ambiente = c.value(2).trimmed();
        const QString endereco = c.value(4).trimmed();
        const bool enderecoOk = endereco.startsWith(QLatin1Char('=')) ? endereco.size() > 1
                                                                      : UEnderecosNFe::EnderecoValido(endereco);
        if (c.size() != 5 || !modeloOk || (modelo != 55 && modelo != 65 && modelo != 58) || c.value(1).trimmed().isEmpty() ||
            (ambiente != QLatin1String("1") && ambiente != QLatin1String("2") && ambiente != QLatin1String("*")) ||
            c.value(3).trimmed().isEmpty() || !enderecoOk) {
            erro = QStringLiteral("Linha %1 da tabela de endereços da NFe fora do formato "
                                  "\"modelo;UF;ambiente;serviço;endereço\".")
                       .arg(n);
            m_linhas = antes;
            return false;
        }
        linhas.insert(UEnderecosNFe::Chave(modelo, c.value(1).trimmed(), ambiente, c.value(3).trimmed()), endereco);
    }
    m_linhas = linhas;
    erro.clear();
    return true;
}

// `erro` may be null and is not touched when an address is found. Only the UF changes from step to
// step: with "55;AC;*;*" holding "=SVRS", a search for AC in environment 2 goes on with
// "55;SVRS;2;..." for the same service.
QString TEnderecosNFe::Url(int modelo, const QString &uf, int ambiente, const QString &servico, QString *erro) const
{
    QString alvo = uf.toUpper();
    const QString amb = QString::number(ambiente);
    // A chain of "=X" lines ends in a few steps; a loop in the file ends here too.
    for (int passo = 0; passo < 4; ++passo) {
        // The first hit stays, from the most specific key to the least: environment and service,
        // environment and "*", "*" and service, then "*" and "*".
        QString v;
        for (const QString &a : {amb, QStringLiteral("*")}) {
            for (const QString &s : {servico, QStringLiteral("*")}) {
                if (v.isEmpty()) {
                    v = m_linhas.value(UEnderecosNFe::Chave(modelo, alvo, a, s));
                }
            }
        }
        // An empty value lands here as well, so a missing service ends the search at once with its
        // reason.
        if (!v.startsWith(QLatin1Char('='))) {
            if (v.isEmpty() && erro) {
                *erro = QStringLiteral("A tabela de endereços não tem o serviço %1 da %2 para %3 em %4.")
                            .arg(servico,
                                 modelo == 65   ? QStringLiteral("NFC-e")
                                 : modelo == 58 ? QStringLiteral("MDF-e")
                                                : QStringLiteral("NF-e"),
                                 uf.toUpper(),
                                 ambiente == 1 ? QStringLiteral("produção") : QStringLiteral("homologação"));
            }
            return v;
        }
        alvo = v.mid(1).trimmed().toUpper();
    }
    // Reached when the fourth lookup still gives "=X"; three redirects followed by an address are
    // the longest chain that resolves.
    if (erro) {
        *erro = QStringLiteral("A tabela de endereços da NFe remete %1 a si mesma.").arg(uf.toUpper());
    }
    return {};
}
