// The table of the authorities' web-service addresses by model, UF, environment and service, read
// from a data file (lines "model;UF;environment;service;address", "#" comments, "=X" to send a
// UF to a virtual authority's lines), so that an address that moves is a file edit and tests
// point the services at a local server. A line "@folder" reads, at that point, the published
// lists of that folder (beside the file): authorities.tsv (which authority serves each UF) and
// webservices.tsv (every authority's addresses); the file's later lines win over them.
#pragma once

#include <QHash>
#include <QString>

class TEnderecosNFe
{
public:
    // Reads a table file; false with the reason (and the line) for a file that cannot be read
    // or a line out of form. A later line of the same model, UF, environment and service wins.
    bool Carregar(const QString &arquivo, QString &erro);
    // `pasta` is where "@folder" lines are read from (the file's folder).
    bool CarregarTexto(const QByteArray &texto, QString &erro, const QString &pasta = QString());
    // The published lists of a folder (authorities.tsv and webservices.tsv); an address left
    // empty there is a service the authority does not offer.
    bool CarregarPublicados(const QString &pasta, QString &erro);

    // The address of a service, following "=X" lines; empty with the reason when the table has none.
    QString Url(int modelo, const QString &uf, int ambiente, const QString &servico, QString *erro = nullptr) const;

    // The table file a company uses: setting NFe/ArquivoEnderecos, or "EnderecosNFe.txt" of the
    // program folder.
    static QString ArquivoPadrao(const QString &configurado);

private:
    QHash<QString, QString> m_linhas; // "model;UF;environment;service" -> address or "=X"
};
