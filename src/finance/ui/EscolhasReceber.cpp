#include "finance/ui/EscolhasReceber.h"

#include "core/UDataSet.h"
#include "core/ui/UlstAuxiliar.h"

#include <QStringList>

namespace {

bool EscolhasReceber_Executar(QWidget *pai, TConexao &conexao, const QString &titulo, const QStringList &sql,
                             const char *codigo, const char *nome, const char *uf, TEscolhaReceber &escolha)
{
    TlstAuxiliar busca(pai, conexao);
    busca.setWindowTitle(titulo);
    busca.zrqAuxiliar->SetSQL(sql);
    const int r = ExecutarBuscaReceber ? ExecutarBuscaReceber(busca) : busca.exec();
    TDataSet *z = busca.zrqAuxiliar;
    if (r != QDialog::Accepted || !z->Active() || z->IsEmpty()) {
        return false;
    }
    escolha.Codigo = z->FieldByName(QString::fromLatin1(codigo))->AsString();
    escolha.Nome = z->FieldByName(QString::fromLatin1(nome))->AsString();
    escolha.UF = uf ? z->FieldByName(QString::fromLatin1(uf))->AsString() : QString();
    return true;
}

} // namespace

bool EscolherClienteReceber(QWidget *pai, TConexao &conexao, bool mensalistas, TEscolhaReceber &escolha)
{
    return EscolhasReceber_Executar(
        pai, conexao, QStringLiteral("Lista auxiliar de Clientes"),
        {QStringLiteral("SELECT p.idPessoa AS `ID`, p.razaoSocial AS `RazaoSocial`, p.nomeFantasia AS `NomeFantasia`, "
                        "p.cpfCnpj AS `CPF/CNPJ`, c.cidade AS `Cidade`, c.uf AS `UF`, p.bairro AS `Bairro`, "
                        "p.logradouro AS `Logradouro`, p.numero AS `Numero`, p.complemento AS `Complemento`, "
                        "p.tel AS `Telefone`, p.cel AS `Celular`"),
         QStringLiteral("FROM pessoas p LEFT JOIN cidades c ON c.codCidade = p.codCidade"),
         mensalistas ? QStringLiteral("WHERE p.tpCliente = 'S' AND p.mensalista = 'S'")
                     : QStringLiteral("WHERE p.tpCliente = 'S'"),
         QStringLiteral("  AND (p.idPessoa LIKE '%%' OR p.razaoSocial LIKE '%%' OR p.nomeFantasia LIKE '%%' OR "
                        "p.cpfCnpj LIKE '%%' OR c.cidade LIKE '%%' OR c.uf LIKE '%%' OR p.bairro LIKE '%%' OR "
                        "p.logradouro LIKE '%%' OR p.tel LIKE '%%' OR p.cel LIKE '%%')"),
         QStringLiteral("ORDER BY p.razaoSocial")},
        "ID", "RazaoSocial", nullptr, escolha);
}

bool EscolherCidadeReceber(QWidget *pai, TConexao &conexao, TEscolhaReceber &escolha)
{
    return EscolhasReceber_Executar(pai, conexao, QStringLiteral("Lista auxiliar de Cidades"),
                                   {QStringLiteral("SELECT uf AS `UF`, cidade AS `Cidade`, codCidade AS `Cod. Cidade`"),
                                    QStringLiteral("FROM cidades"),
                                    QStringLiteral("WHERE (uf LIKE '%%' OR cidade LIKE '%%' OR codCidade LIKE '%%')"),
                                    QStringLiteral("ORDER BY uf, cidade")},
                                   "Cod. Cidade", "Cidade", "UF", escolha);
}

bool EscolherRotaReceber(QWidget *pai, TConexao &conexao, TEscolhaReceber &escolha)
{
    return EscolhasReceber_Executar(pai, conexao, QStringLiteral("Lista auxiliar de Rota"),
                                   {QStringLiteral("SELECT idRota AS `ID`, nome AS `Nome`"), QStringLiteral("FROM rotas"),
                                    QStringLiteral("WHERE (idRota LIKE '%%' OR nome LIKE '%%')"),
                                    QStringLiteral("ORDER BY idRota")},
                                   "ID", "Nome", nullptr, escolha);
}
