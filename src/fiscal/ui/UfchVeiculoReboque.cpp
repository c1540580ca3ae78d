#include "fiscal/ui/UfchVeiculoReboque.h"

#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "core/ui/DBEditEx.h"
#include "database/UDM1.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace FichasManifesto {

QStringList TiposCarroceria()
{
    return {QString::fromUtf8("Não Aplicável"),   QStringLiteral("Aberta"),
            QString::fromUtf8("Fechada/Baú"),     QStringLiteral("Granelera"),
            QString::fromUtf8("Porta-contênier"), QStringLiteral("Sider")};
}

QStringList TiposRodado()
{
    return {QStringLiteral("Truck"), QStringLiteral("Toco"),          QString::fromUtf8("Cavalo Mecânico"),
            QStringLiteral("VAN"),   QString::fromUtf8("Utilitário"), QStringLiteral("Outros")};
}

QStringList TiposProprietario()
{
    return {QStringLiteral("TAC Agregado"), QStringLiteral("TAC Independente"), QStringLiteral("Outros")};
}

} // namespace FichasManifesto

namespace {

QLineEdit *UfchVeiculoReboque_Leitura(QWidget *pai, const char *nome)
{
    auto *e = new QLineEdit(pai);
    e->setObjectName(QLatin1String(nome));
    e->setReadOnly(true);
    return e;
}

// A whole number typed in a vehicle's figure.
bool UfchVeiculoReboque_Numero(const QString &texto, int *valor = nullptr)
{
    bool ok = false;
    const int v = texto.trimmed().toInt(&ok);
    if (valor) {
        *valor = v;
    }
    return ok;
}

} // namespace

TfchVeiculoReboque::TfchVeiculoReboque()
{
    setWindowTitle(QStringLiteral("Ficha do Reboque"));
    resize(700, 420);
    SetZQMestre(DM1 ? DM1->zqVeiculoReboque : nullptr, QStringLiteral("idVeiculo"));
    placaVeiculo = AddDBEdit(QStringLiteral("placaVeiculo"), QStringLiteral("Placa"), QStringLiteral("placaVeiculo"));
    cInt = AddDBEdit(QStringLiteral("cInt"), QString::fromUtf8("Código Int. Veíc."), QStringLiteral("cInt"));
    cbTipoCarroceria = new QComboBox(Campos);
    cbTipoCarroceria->setObjectName(QStringLiteral("cbTipoCarroceria"));
    AddCampo(QStringLiteral("Tipo de Carroceria"), cbTipoCarroceria);
    tara = AddDBEdit(QStringLiteral("tara"), QStringLiteral("Tara (KG)"), QStringLiteral("tara"));
    RENAVAM = AddDBEdit(QStringLiteral("RENAVAM"), QStringLiteral("RENAVAM"), QStringLiteral("RENAVAM"));
    cbUFVeiculo = new QComboBox(Campos);
    cbUFVeiculo->setObjectName(QStringLiteral("cbUFVeiculo"));
    AddCampo(QStringLiteral("UF"), cbUFVeiculo);
    capKG = AddDBEdit(QStringLiteral("capKG"), QStringLiteral("Capacidade (KG)"), QStringLiteral("capKG"));
    capM3 = AddDBEdit(QStringLiteral("capM3"), QStringLiteral("Capacidade (M3)"), QStringLiteral("capM3"));
    btnSelecionaVeiculo = new QPushButton(QStringLiteral(". . ."), Campos);
    btnSelecionaVeiculo->setObjectName(QStringLiteral("btnSelecionaVeiculo"));
    AddCampo(QString::fromUtf8("Veículo"), btnSelecionaVeiculo);

    auto *grupo =
        new QGroupBox(QString::fromUtf8("Proprietário - Somente se o proprietário não o emitente do MDFe"), Campos);
    auto *g = new QGridLayout(grupo);
    razaoSocial = AddDBEdit(QStringLiteral("razaoSocial"), QString(), QStringLiteral("razaoSocial"));
    razaoSocial->setParent(grupo);
    razaoSocial->setReadOnly(true);
    rgIe = UfchVeiculoReboque_Leitura(grupo, "rgIe");
    cpfCnpj = UfchVeiculoReboque_Leitura(grupo, "cpfCnpj");
    rntc = UfchVeiculoReboque_Leitura(grupo, "rntc");
    ufPes = UfchVeiculoReboque_Leitura(grupo, "ufPes");
    btnPessoa = new QPushButton(QStringLiteral(". . ."), grupo);
    btnPessoa->setObjectName(QStringLiteral("btnPessoa"));
    cbTipoProprietario = new QComboBox(grupo);
    cbTipoProprietario->setObjectName(QStringLiteral("cbTipoProprietario"));
    cbVeiculoTerceiros = new QCheckBox(QString::fromUtf8("O proprietário NÃO é o imitente do MDFe"), grupo);
    cbVeiculoTerceiros->setObjectName(QStringLiteral("cbVeiculoTerceiros"));
    g->addWidget(cbVeiculoTerceiros, 0, 0, 1, 4);
    g->addWidget(new QLabel(QString::fromUtf8("Razão Social"), grupo), 1, 0);
    g->addWidget(razaoSocial, 1, 1, 1, 2);
    g->addWidget(btnPessoa, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("CPF/CNPJ"), grupo), 2, 0);
    g->addWidget(cpfCnpj, 2, 1);
    g->addWidget(new QLabel(QStringLiteral("IE"), grupo), 2, 2);
    g->addWidget(rgIe, 2, 3);
    g->addWidget(new QLabel(QStringLiteral("RNTRC"), grupo), 3, 0);
    g->addWidget(rntc, 3, 1);
    g->addWidget(new QLabel(QStringLiteral("UF"), grupo), 3, 2);
    g->addWidget(ufPes, 3, 3);
    g->addWidget(new QLabel(QString::fromUtf8("Tipo de Proprietário"), grupo), 4, 0);
    g->addWidget(cbTipoProprietario, 4, 1, 1, 3);
    AddCampo(QString(), grupo, 4);

    connect(btnSelecionaVeiculo, &QPushButton::clicked, this, [this] { btnSelecionaVeiculoClick(); });
    connect(btnPessoa, &QPushButton::clicked, this, [this] { btnPessoaClick(); });
    connect(cbVeiculoTerceiros, &QCheckBox::clicked, this,
            [this] { Guard("cbVeiculoTerceirosClick", [this] { cbVeiculoTerceirosClick(); }); });
}

void TfchVeiculoReboque::FormCreate()
{
    TfchFilhoManifesto::FormCreate();
    cbTipoCarroceria->addItems(FichasManifesto::TiposCarroceria());
    cbUFVeiculo->addItems(FichasManifesto::SiglasUF());
    cbTipoProprietario->addItems(FichasManifesto::TiposProprietario());
    TDataSet *q = ZQMestre();
    mostrarVeiculo();
    mostrarDono(FichasManifesto::LerProprietario(Conexao(), q->FieldByName(QStringLiteral("idPessoa"))->Value()));
    cbVeiculoTerceirosClick();
    if (q->State() == TDataSetState::dsInsert) {
        q->FieldByName(QStringLiteral("capKG"))->SetValue(0);
        q->FieldByName(QStringLiteral("capM3"))->SetValue(0);
    }
}

void TfchVeiculoReboque::mostrarVeiculo()
{
    TDataSet *q = ZQMestre();
    const QString car = FichasManifesto::Texto(q, "tpCar");
    cbTipoCarroceria->setCurrentIndex(UfchVeiculoReboque_Numero(car) ? qBound(-1, car.toInt(), 5) : -1);
    cbUFVeiculo->setCurrentIndex(cbUFVeiculo->findText(FichasManifesto::Texto(q, "UF")));
    const bool comDono =
        !FichasManifesto::Texto(q, "idPessoa").isEmpty() && q->FieldByName(QStringLiteral("idPessoa"))->AsInt64() != 0;
    if (comDono) {
        const QString tp = FichasManifesto::Texto(q, "tipoProp");
        cbTipoProprietario->setCurrentIndex(tp.isEmpty() ? -1 : qBound(-1, tp.toInt(), 2));
    }
    cbVeiculoTerceiros->setChecked(comDono);
}

void TfchVeiculoReboque::mostrarDono(const FichasManifesto::TProprietario &dono)
{
    cpfCnpj->setText(dono.CpfCnpj);
    rgIe->setText(dono.RgIe);
    rntc->setText(dono.Rntc);
    ufPes->setText(dono.UF);
}

void TfchVeiculoReboque::cbVeiculoTerceirosClick()
{
    const bool terceiros = cbVeiculoTerceiros->isChecked();
    btnPessoa->setEnabled(terceiros);
    cbTipoProprietario->setEnabled(terceiros);
    if (!terceiros && FichasManifesto::Editando(ZQMestre())) {
        FichasManifesto::LimparProprietario(ZQMestre());
        mostrarDono({});
        cbTipoProprietario->setCurrentIndex(-1);
    }
}

void TfchVeiculoReboque::btnPessoaClick()
{
    Guard("btnPessoaClick", [this] {
        FichasManifesto::TProprietario dono;
        if (FichasManifesto::Editando(ZQMestre()) &&
            FichasManifesto::BuscarProprietario(this, Conexao(), ZQMestre(), dono)) {
            mostrarDono(dono);
        }
    });
}

void TfchVeiculoReboque::btnSelecionaVeiculoClick()
{
    Guard("btnSelecionaVeiculoClick", [this] {
        FichasManifesto::TProprietario dono;
        if (FichasManifesto::Editando(ZQMestre()) &&
            FichasManifesto::BuscarVeiculo(this, Conexao(), ZQMestre(), QStringLiteral("R"), dono)) {
            mostrarVeiculo();
            mostrarDono(dono);
            cbVeiculoTerceirosClick();
        }
    });
}

bool TfchVeiculoReboque::Validar()
{
    TDataSet *q = ZQMestre();
    auto recusar = [this](const char *texto, QWidget *foco) {
        Aviso(QString::fromUtf8(texto));
        foco->setFocus(Qt::OtherFocusReason);
        return false;
    };
    if (cbTipoCarroceria->currentIndex() < 0) {
        return recusar("Selecione o Tipo de Carroceria.", cbTipoCarroceria);
    }
    q->FieldByName(QStringLiteral("tpCar"))
        ->SetValue(QStringLiteral("%1").arg(cbTipoCarroceria->currentIndex(), 2, 10, QLatin1Char('0')));
    if (FichasManifesto::Texto(q, "placaVeiculo").isEmpty()) {
        return recusar("Digite a Placa do Veículo.", placaVeiculo);
    }
    if (!UfchVeiculoReboque_Numero(FichasManifesto::Texto(q, "tara"))) {
        return recusar("Digite a Tara Veículo.", tara);
    }
    if (cbUFVeiculo->currentIndex() < 0) {
        return recusar("Selecione o UF do Veículo.", cbUFVeiculo);
    }
    q->FieldByName(QStringLiteral("UF"))->SetValue(cbUFVeiculo->currentText());
    int kg = 0;
    if (!UfchVeiculoReboque_Numero(FichasManifesto::Texto(q, "capKG"), &kg)) {
        return recusar("Digite a Capacidade em KG do Veículo.", capKG);
    }
    if (kg <= 0) {
        return recusar("O Valor da Capacidade em KG do Veículo não pode ser zero.", capKG);
    }
    if (cbVeiculoTerceiros->isChecked() && !FichasManifesto::Texto(q, "idPessoa").isEmpty()) {
        if (cbTipoProprietario->currentIndex() < 0) {
            return recusar("Selecione Tipo de Proprietário.", cbTipoProprietario);
        }
        q->FieldByName(QStringLiteral("tipoProp"))->SetValue(cbTipoProprietario->currentIndex());
    }
    q->FieldByName(QStringLiteral("tipo"))->SetValue(QStringLiteral("R"));
    q->FieldByName(QStringLiteral("idManifesto"))
        ->SetValue(DM1->zqManifesto->FieldByName(QStringLiteral("idManifesto"))->Value());
    return true;
}
