#include "fiscal/UEnderecosNFe.h"

#include "core/ProgramFolder.h"

#include <QFile>
#include <QStringList>
#include <QUrl>

namespace UEnderecosNFe {

QString Chave(int modelo, const QString &uf, const QString &ambiente, const QString &servico)
{
    return QString::number(modelo) + QLatin1Char(';') + uf.toUpper() + QLatin1Char(';') + ambiente + QLatin1Char(';') +
           servico.toLower();
}

constexpr qint64 TamanhoMaximoTabela = 1024 * 1024;

} // namespace UEnderecosNFe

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
    return CarregarTexto(f.readAll(), erro);
}

bool TEnderecosNFe::CarregarTexto(const QByteArray &texto, QString &erro)
{
    QHash<QString, QString> linhas = m_linhas;
    int n = 0;
    for (const QString &bruta : QString::fromUtf8(texto).split(QLatin1Char('\n'))) {
        ++n;
        const QString linha = bruta.trimmed();
        if (linha.isEmpty() || linha.startsWith(QLatin1Char('#'))) {
            continue;
        }
        const QStringList c = linha.split(QLatin1Char(';'));
        bool modeloOk = false;
        const int modelo = c.value(0).trimmed().toInt(&modeloOk);
        const QString ambiente = c.value(2).trimmed();
        const QString endereco = c.value(4).trimmed();
        const bool enderecoOk =
            endereco.startsWith(QLatin1Char('='))
                ? endereco.size() > 1
                : QUrl(endereco, QUrl::StrictMode).isValid() &&
                      (endereco.startsWith(QLatin1String("https://")) || endereco.startsWith(QLatin1String("http://")));
        if (c.size() != 5 || !modeloOk || (modelo != 55 && modelo != 65) || c.value(1).trimmed().isEmpty() ||
            (ambiente != QLatin1String("1") && ambiente != QLatin1String("2") && ambiente != QLatin1String("*")) ||
            c.value(3).trimmed().isEmpty() || !enderecoOk) {
            erro = QStringLiteral("Linha %1 da tabela de endereços da NFe fora do formato "
                                  "\"modelo;UF;ambiente;serviço;endereço\".")
                       .arg(n);
            return false;
        }
        linhas.insert(UEnderecosNFe::Chave(modelo, c.value(1).trimmed(), ambiente, c.value(3).trimmed()), endereco);
    }
    m_linhas = linhas;
    erro.clear();
    return true;
}

QString TEnderecosNFe::Url(int modelo, const QString &uf, int ambiente, const QString &servico, QString *erro) const
{
    QString alvo = uf.toUpper();
    const QString amb = QString::number(ambiente);
    // A chain of "=X" lines ends in a few steps; a loop in the file ends here too.
    for (int passo = 0; passo < 4; ++passo) {
        QString v;
        for (const QString &a : {amb, QStringLiteral("*")}) {
            for (const QString &s : {servico, QStringLiteral("*")}) {
                if (v.isEmpty()) {
                    v = m_linhas.value(UEnderecosNFe::Chave(modelo, alvo, a, s));
                }
            }
        }
        if (!v.startsWith(QLatin1Char('='))) {
            if (v.isEmpty() && erro) {
                *erro = QStringLiteral("A tabela de endereços não tem o serviço %1 da %2 para %3 em %4.")
                            .arg(servico, modelo == 65 ? QStringLiteral("NFC-e") : QStringLiteral("NF-e"), uf.toUpper(),
                                 ambiente == 1 ? QStringLiteral("produção") : QStringLiteral("homologação"));
            }
            return v;
        }
        alvo = v.mid(1).trimmed().toUpper();
    }
    if (erro) {
        *erro = QStringLiteral("A tabela de endereços da NFe remete %1 a si mesma.").arg(uf.toUpper());
    }
    return {};
}
