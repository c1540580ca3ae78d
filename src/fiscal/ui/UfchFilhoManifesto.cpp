#include "fiscal/ui/UfchFilhoManifesto.h"

#include "core/CodedItems.h"
#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "core/ui/UlstAuxiliar.h"
#include "database/UDM1.h"

#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QVariant>

namespace {

// Only a company's registration (14 digits) has a state registration to carry.
bool UfchFilhoManifesto_Cnpj(const QString &cpfCnpj)
{
    int digitos = 0;
    for (const QChar c : cpfCnpj) {
        digitos += c.isDigit() ? 1 : 0;
    }
    return digitos == 14;
}

} // namespace

namespace FichasManifesto {

std::function<int(TlstAuxiliar &)> ExecutarBusca;

int Buscar(TlstAuxiliar &busca)
{
    return ExecutarBusca ? ExecutarBusca(busca) : busca.exec();
}

QStringList Estados()
{
    static const char *const nomes[][2] = {
        {"AC", "Acre"},
        {"AL", "Alagoas"},
        {"AP", "Amapá"},
        {"AM", "Amazonas"},
        {"BA", "Bahia"},
        {"CE", "Ceará"},
        {"DF", "Distrito Federal"},
        {"ES", "Espírito Santo"},
        {"GO", "Goiás"},
        {"MA", "Maranhão"},
        {"MT", "Mato Grosso"},
        {"MS", "Mato Grosso do Sul"},
        {"MG", "Minas Gerais"},
        {"PR", "Paraná"},
        {"PB", "Paraíba"},
        {"PA", "Pará"},
        {"PE", "Pernambuco"},
        {"PI", "Piauí"},
        {"RJ", "Rio de Janeiro"},
        {"RN", "Rio Grande do Norte"},
        {"RS", "Rio Grande do Sul"},
        {"RO", "Rondônia"},
        {"RR", "Roraima"},
        {"SC", "Santa Catarina"},
        {"SE", "Sergipe"},
        {"SP", "São Paulo"},
        {"TO", "Tocantins"},
    };
    QStringList r;
    for (const auto &n : nomes) {
        r << QStringLiteral("[%1] %2").arg(QLatin1String(n[0]), QString::fromUtf8(n[1]));
    }
    return r;
}

QStringList SiglasUF()
{
    QStringList r;
    for (const QString &e : Estados()) {
        r << BracketCode(e);
    }
    return r;
}

void SelecionarCodigo(QComboBox *combo, const QString &codigo)
{
    QStringList itens;
    for (int i = 0; i < combo->count(); ++i) {
        itens << combo->itemText(i);
    }
    combo->setCurrentIndex(codigo.trimmed().isEmpty() ? -1 : IndexOfBracketCode(itens, codigo.trimmed(), -1, false));
}

QString CodigoEscolhido(const QComboBox *combo)
{
    return combo->currentIndex() < 0 ? QString() : BracketCode(combo->currentText());
}

QString Texto(const TDataSet *q, const char *campo)
{
    const TField *f = q ? q->FindField(QLatin1String(campo)) : nullptr;
    return f && !f->IsNull() ? f->AsString().trimmed() : QString();
}

bool Editando(const TDataSet *q)
{
    return q && (q->State() == TDataSetState::dsEdit || q->State() == TDataSetState::dsInsert);
}

void PorEmEdicao(TDataSet *q)
{
    if (q && q->Active() && !Editando(q)) {
        q->Edit();
    }
}

TProprietario LerProprietario(TConexao &conexao, const QVariant &idPessoa)
{
    TProprietario d;
    if (idPessoa.isNull() || idPessoa.toLongLong() == 0) {
        return d;
    }
    QSqlQuery q(conexao.Db());
    q.prepare(QStringLiteral("SELECT p.cpfCnpj, p.rgIe, p.rntc, c.uf FROM pessoas p LEFT JOIN cidades c ON "
                             "c.codCidade = p.codCidade WHERE p.idPessoa = :id"));
    q.bindValue(QStringLiteral(":id"), idPessoa);
    if (q.exec() && q.next()) {
        d.CpfCnpj = q.value(0).toString();
        d.RgIe = UfchFilhoManifesto_Cnpj(d.CpfCnpj) ? q.value(1).toString() : QString();
        d.Rntc = q.value(2).toString();
        d.UF = q.value(3).toString();
    }
    return d;
}

namespace {

QVariant UfchFilhoManifesto_De(TlstAuxiliar &busca, const char *coluna)
{
    return busca.zrqAuxiliar->FieldByName(QString::fromUtf8(coluna))->Value();
}

bool UfchFilhoManifesto_Escolheu(TlstAuxiliar &busca)
{
    return Buscar(busca) == QDialog::Accepted && busca.zrqAuxiliar->Active() && !busca.zrqAuxiliar->IsEmpty();
}

} // namespace

bool BuscarProprietario(QWidget *pai, TConexao &conexao, TDataSet *veiculo, TProprietario &dono)
{
    TlstAuxiliar busca(pai, conexao);
    busca.setWindowTitle(QStringLiteral("Lista auxiliar de Pessoas"));
    busca.zrqAuxiliar->SetSQL(QStringList{
        QString::fromUtf8("SELECT p.idPessoa AS `Cód. Proprietário`, p.razaoSocial AS `Razão Social`, p.cpfCnpj AS "
                          "`CPF / CNPJ`, p.rgIe AS `RG / IE`, p.rntc AS RNTRC, c.uf AS UF, c.cidade AS Cidade, "
                          "p.bairro AS Bairro, p.logradouro AS Logradouro, p.numero AS `Número`"),
        QStringLiteral("FROM pessoas p LEFT JOIN cidades c ON c.codCidade = p.codCidade"),
        QStringLiteral("WHERE p.tpTransportador = 'S'"),
        QStringLiteral("  AND (p.idPessoa LIKE '%%' OR p.razaoSocial LIKE '%%' OR p.cpfCnpj LIKE '%%' OR p.rgIe LIKE "
                       "'%%' OR c.uf LIKE '%%' OR c.cidade LIKE '%%' OR p.bairro LIKE '%%' OR p.logradouro LIKE '%%' "
                       "OR p.numero LIKE '%%' OR p.placaVeiculo LIKE '%%' OR p.ufVeiculo LIKE '%%' OR p.rntc LIKE "
                       "'%%')"),
        QStringLiteral("ORDER BY p.razaoSocial")});
    if (!UfchFilhoManifesto_Escolheu(busca)) {
        return false;
    }
    PorEmEdicao(veiculo);
    veiculo->FieldByName(QStringLiteral("idPessoa"))->SetValue(UfchFilhoManifesto_De(busca, "Cód. Proprietário"));
    veiculo->FieldByName(QStringLiteral("razaoSocial"))->SetValue(UfchFilhoManifesto_De(busca, "Razão Social"));
    dono.CpfCnpj = UfchFilhoManifesto_De(busca, "CPF / CNPJ").toString();
    dono.RgIe = UfchFilhoManifesto_Cnpj(dono.CpfCnpj) ? UfchFilhoManifesto_De(busca, "RG / IE").toString() : QString();
    dono.Rntc = UfchFilhoManifesto_De(busca, "RNTRC").toString();
    dono.UF = UfchFilhoManifesto_De(busca, "UF").toString();
    return true;
}

bool BuscarVeiculo(QWidget *pai, TConexao &conexao, TDataSet *veiculo, const QString &tipo, TProprietario &dono)
{
    const bool tracao = tipo == QLatin1String("T");
    TlstAuxiliar busca(pai, conexao);
    busca.setWindowTitle(tracao ? QString::fromUtf8("Lista auxiliar de Veículos")
                                : QStringLiteral("Lista auxiliar de Reboques"));
    busca.zrqAuxiliar->SetSQL(QStringList{
        QString::fromUtf8("SELECT v.cInt AS `Cód. Interno`, v.tpCar AS `Tipo Carroceria`, v.placaVeiculo AS Placa, "
                          "v.tara AS Tara, v.RENAVAM, v.UF,") +
            (tracao ? QStringLiteral(" v.tpRod AS `Tipo Rodado`,") : QString()) +
            QString::fromUtf8(" v.capKG AS `Capacidade KG`, v.capM3 AS `Capacidade M3`, v.tipoProp AS `Tipo "
                              "Proprietário`, v.idPessoa AS `Cód. Proprietário`, p.razaoSocial AS `Razão Social`, "
                              "p.cpfCnpj AS `CPF / CNPJ`, p.rgIe AS `RG / IE`, p.rntc AS RNTRC, c.uf AS `UF "
                              "Proprietário`, c.cidade AS Cidade, p.bairro AS Bairro, p.logradouro AS Logradouro, "
                              "p.numero AS `Número`"),
        QStringLiteral("FROM veiculos v LEFT JOIN pessoas p ON p.idPessoa = v.idPessoa LEFT JOIN cidades c ON "
                       "c.codCidade = p.codCidade"),
        QStringLiteral("WHERE v.idVeiculo IN (SELECT MAX(x.idVeiculo) FROM veiculos x WHERE x.tipo = :tipo GROUP BY "
                       "x.placaVeiculo)"),
        QStringLiteral("  AND (v.cInt LIKE '%%' OR v.tpCar LIKE '%%' OR v.placaVeiculo LIKE '%%' OR v.tara LIKE '%%' "
                       "OR v.RENAVAM LIKE '%%' OR v.UF LIKE '%%' OR v.tpRod LIKE '%%' OR v.capKG LIKE '%%' OR v.capM3 "
                       "LIKE '%%' OR v.tipoProp LIKE '%%' OR v.idPessoa LIKE '%%' OR p.razaoSocial LIKE '%%' OR "
                       "p.cpfCnpj LIKE '%%' OR p.rgIe LIKE '%%' OR p.rntc LIKE '%%' OR c.uf LIKE '%%' OR c.cidade "
                       "LIKE '%%' OR p.bairro LIKE '%%' OR p.logradouro LIKE '%%' OR p.numero LIKE '%%')"),
        QStringLiteral("ORDER BY v.placaVeiculo")});
    busca.zrqAuxiliar->SetParam(QStringLiteral("tipo"), tipo);
    if (!UfchFilhoManifesto_Escolheu(busca)) {
        return false;
    }
    PorEmEdicao(veiculo);
    auto copiar = [&](const char *campo, const char *coluna) {
        veiculo->FieldByName(QLatin1String(campo))->SetValue(UfchFilhoManifesto_De(busca, coluna));
    };
    copiar("cInt", "Cód. Interno");
    copiar("tpCar", "Tipo Carroceria");
    copiar("placaVeiculo", "Placa");
    copiar("tara", "Tara");
    copiar("RENAVAM", "RENAVAM");
    copiar("UF", "UF");
    if (tracao) {
        copiar("tpRod", "Tipo Rodado");
    }
    copiar("capKG", "Capacidade KG");
    copiar("capM3", "Capacidade M3");
    const QVariant dono0 = UfchFilhoManifesto_De(busca, "Cód. Proprietário");
    if (!dono0.isNull() && dono0.toLongLong() != 0) {
        copiar("idPessoa", "Cód. Proprietário");
        copiar("razaoSocial", "Razão Social");
        copiar("tipoProp", "Tipo Proprietário");
        dono.CpfCnpj = UfchFilhoManifesto_De(busca, "CPF / CNPJ").toString();
        dono.RgIe =
            UfchFilhoManifesto_Cnpj(dono.CpfCnpj) ? UfchFilhoManifesto_De(busca, "RG / IE").toString() : QString();
        dono.Rntc = UfchFilhoManifesto_De(busca, "RNTRC").toString();
        dono.UF = UfchFilhoManifesto_De(busca, "UF Proprietário").toString();
    } else {
        LimparProprietario(veiculo);
        dono = TProprietario();
    }
    return true;
}

void LimparProprietario(TDataSet *veiculo)
{
    PorEmEdicao(veiculo);
    for (const char *campo : {"idPessoa", "razaoSocial", "tipoProp"}) {
        veiculo->FieldByName(QLatin1String(campo))->Clear();
    }
}

} // namespace FichasManifesto

TfchFilhoManifesto::TfchFilhoManifesto(QWidget *parent) : TfchBase(parent)
{
    resize(520, 260);
    disconnect(BtnOk, &QPushButton::clicked, this, nullptr);
    connect(BtnOk, &QPushButton::clicked, this, [this] { Salvar(); });
    DefinirAcao(BtnOk, [this] { Salvar(); });
}

TConexao &TfchFilhoManifesto::Conexao() const
{
    if (!DM1 || !DM1->ZConnection) {
        throw Exception(QString::fromUtf8("O módulo de dados não foi criado."));
    }
    return *DM1->ZConnection;
}

void TfchFilhoManifesto::Aviso(const QString &texto, bool erro)
{
    ShowMessageBox(texto, windowTitle(), erro ? MsgFlags::Error : MsgFlags::Information);
}

void TfchFilhoManifesto::Salvar()
{
    bool valido = false;
    Guard("BtnOkClick", [this, &valido] {
        if (!Atualizavel(ZQMestre()) || !PodeAgir(BtnOk) || !FichasManifesto::Editando(ZQMestre())) {
            return;
        }
        BtnOk->setFocus(Qt::OtherFocusReason);
        valido = Validar();
    });
    if (!valido) {
        return;
    }
    m_salvouNovo = false;
    QPointer<TfchFilhoManifesto> self(this);
    TfchBase::BtnOkClick();
    if (self && m_salvouNovo && ZQMestre() && ZQMestre()->State() == TDataSetState::dsInsert) {
        m_salvouNovo = false;
        Guard("BtnOkClick", [this] { Outro(); });
    }
}

bool TfchFilhoManifesto::PostarJunto()
{
    m_salvouNovo = ZQMestre()->State() == TDataSetState::dsInsert;
    return true;
}

void TfchFilhoManifesto::DesfazerJunto()
{
    m_salvouNovo = false;
}

void TfchFilhoManifesto::FormClose()
{
    TfchBase::FormClose();
    if (!DM1) {
        return;
    }
    // The base leaves the row's master in edit; only the manifest itself stays so.
    TDataSet *master = ZQMestre() ? ZQMestre()->MasterSource() : nullptr;
    if (master && master != DM1->zqManifesto && master->State() == TDataSetState::dsEdit && !master->Modified()) {
        master->Cancel();
    }
    FichasManifesto::PorEmEdicao(DM1->zqManifesto);
}

bool TfchFilhoManifesto::FormKeyDown(QKeyEvent *event, QWidget *focused)
{
    if (!focused || FocoEmMemo(focused) || FocoEm(focused, {"TDBMemoEx", "TComboBoxEx2"})) {
        return false;
    }
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!enter && event->key() != Qt::Key_Escape) {
        return false;
    }
    (enter ? Salvar() : BtnCancelClick());
    return true;
}
